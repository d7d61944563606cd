/*
 * Implements the AAX description interfaces as a chain of recorders: a collection hands out effect
 * descriptors, an effect hands out component descriptors and a component hands out property maps.
 * Each parent owns what it hands out and returns a raw pointer, which stays valid while the owning
 * vector grows and until the parent is destroyed. Handing out and adding back are recorded
 * separately, so a test can compare the two. The recording methods append and report AAX_SUCCESS;
 * refusal shows only as a null pointer from NewDescriptor or NewComponentDescriptor.
 */
#pragma once

#include "plugin/aax/AaxInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Host-side stand-ins that record everything the plug-in's effect description tells them, in
// call order, and can be told to hand out nothing.
namespace aaxtest
{
struct RecordingPropertyMap : AAX_IPropertyMap
{
    AAX_Result AddProperty (AAX_EProperty property, AAX_CPropertyValue value) override
    {
        // Appends rather than replaces, so setting one property twice leaves two entries in call
        // order.
        properties.emplace_back (property, value);
        return AAX_SUCCESS;
    }

    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties;
};

struct RecordingComponent : AAX_IComponentDescriptor
{
    AAX_Result AddAudioIn (AAX_CFieldIndex field) override { return record ("audioIn", field); }
    AAX_Result AddAudioOut (AAX_CFieldIndex field) override { return record ("audioOut", field); }
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex field) override
    {
        return record ("bufferLength", field);
    }

    AAX_Result AddDataInPort (AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t portType) override
    {
        // Here size holds the packet size and option the port type. Widening to 64 bits keeps
        // large unsigned values positive.
        return record ("dataInPort", field, std::int64_t (packetSize), portType);
    }

    AAX_Result AddPrivateData (AAX_CFieldIndex field, std::int32_t dataSize, std::uint32_t options) override
    {
        return record ("privateData", field, dataSize, std::int64_t (options));
    }

    AAX_IPropertyMap* NewPropertyMap() override
    {
        propertyMaps.push_back (std::make_unique<RecordingPropertyMap>());
        return propertyMaps.back().get();
    }

    AAX_Result AddProcessProc_Native (AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                      AAX_CInstanceInitProc instanceInit,
                                      AAX_CBackgroundProc background) override
    {
        // The map pointer is kept as passed, null included, without checking that it came from
        // NewPropertyMap of this component.
        processProcs.push_back ({process, properties, instanceInit, background});
        return AAX_SUCCESS;
    }

    struct Field
    {
        std::string kind;
        AAX_CFieldIndex index;
        // Both stay 0 for the audio and buffer length fields, which pass neither to record.
        std::int64_t size;
        std::int64_t option;
    };

    struct ProcessProc
    {
        AAX_CProcessProc process;
        AAX_IPropertyMap* properties;
        AAX_CInstanceInitProc instanceInit;
        AAX_CBackgroundProc background;
    };

    AAX_Result record (const char* kind, AAX_CFieldIndex index, std::int64_t size = 0,
                       std::int64_t option = 0)
    {
        fields.push_back ({kind, index, size, option});
        return AAX_SUCCESS;
    }

    std::vector<Field> fields;
    std::vector<std::unique_ptr<RecordingPropertyMap>> propertyMaps;
    std::vector<ProcessProc> processProcs;
};

struct RecordingEffect : AAX_IEffectDescriptor
{
    AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        // Refused requests are counted too. With refusedComponentRequests = {1}, the first call
        // (0) gets a component, the second (1) gets null and the third (2) gets a component,
        // leaving two entries in handedOut.
        const auto request = componentRequests++;

        for (auto refused : refusedComponentRequests)
            if (refused == request)
                return nullptr;

        handedOut.push_back (std::make_unique<RecordingComponent>());
        return handedOut.back().get();
    }

    AAX_Result AddComponent (AAX_IComponentDescriptor* component) override
    {
        // The cast is unchecked, so the component must be a RecordingComponent. The pointer does
        // not own it; handedOut of the effect that created it does.
        added.push_back (static_cast<RecordingComponent*> (component));
        return AAX_SUCCESS;
    }

    AAX_Result AddName (const char* name) override
    {
        // Copies the text, so the caller's buffer need not outlive the call; name must not be
        // null.
        names.emplace_back (name);
        return AAX_SUCCESS;
    }

    AAX_Result AddCategory (std::uint32_t category) override
    {
        categories.push_back (category);
        return AAX_SUCCESS;
    }

    AAX_Result AddProcPtr (void* routine, AAX_EProcPtrID id) override
    {
        // Stored with the id first, the reverse of the argument order.
        procPtrs.emplace_back (id, routine);
        return AAX_SUCCESS;
    }

    // Zero-based numbers of the NewComponentDescriptor calls to answer with null; set them before
    // those calls are made.
    std::vector<int> refusedComponentRequests;
    int componentRequests = 0;
    std::vector<std::unique_ptr<RecordingComponent>> handedOut;
    std::vector<RecordingComponent*> added;
    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::vector<std::pair<AAX_EProcPtrID, void*>> procPtrs;
};

struct RecordingCollection : AAX_ICollection
{
    AAX_IEffectDescriptor* NewDescriptor() override
    {
        // A refused request leaves no trace in descriptors.
        if (!handsOutDescriptors)
            return nullptr;

        descriptors.push_back (std::make_unique<RecordingEffect>());
        return descriptors.back().get();
    }

    AAX_Result AddEffect (const char* effectIdentifier, AAX_IEffectDescriptor* descriptor) override
    {
        // The identifier is copied, while the effect pointer refers to an object owned by
        // descriptors and must not be used after the collection is gone.
        effects.emplace_back (effectIdentifier, static_cast<RecordingEffect*> (descriptor));
        return AAX_SUCCESS;
    }

    AAX_Result SetManufacturerName (const char* name) override
    {
        manufacturerNames.emplace_back (name);
        return AAX_SUCCESS;
    }

    AAX_Result AddPackageName (const char* name) override
    {
        packageNames.emplace_back (name);
        return AAX_SUCCESS;
    }

    AAX_Result SetPackageVersion (std::uint32_t version) override
    {
        packageVersions.push_back (version);
        return AAX_SUCCESS;
    }

    bool handsOutDescriptors = true;
    std::vector<std::unique_ptr<RecordingEffect>> descriptors;
    std::vector<std::pair<std::string, RecordingEffect*>> effects;
    std::vector<std::string> manufacturerNames;
    std::vector<std::string> packageNames;
    std::vector<std::uint32_t> packageVersions;
};
} // namespace aaxtest

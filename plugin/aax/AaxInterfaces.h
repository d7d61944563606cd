#pragma once

#include <cstdint>

// Our own stand-ins for the few AAX host interfaces that the plug-in's effect description calls.
// No AAX SDK is available to this project: these declare only what the description uses, with
// result codes and property numbers that the plug-in's identity fixes. Every other value (the
// stem-format codes, the process-routine signature) is this layer's own.

using AAX_Result = std::int32_t;

constexpr AAX_Result AAX_SUCCESS = 0;
// A host object that should have been handed out was not.
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;

using AAX_CFieldIndex = std::int32_t;
using AAX_CPropertyValue = std::int32_t;

// Property numbers of a component's property map.
enum AAX_EProperty : std::int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_Constraint_MultiMonoSupport = 304,
};

// Channel layouts of a stem (values of this layer).
enum AAX_EStemFormat : std::int32_t
{
    AAX_eStemFormat_None = 0,
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 2,
};

// Packet port carrying a 32-bit state from the host (port type 1).
constexpr std::int32_t AAX_eDataInPortType_Buffered = 1;

// Which creation routine an effect registers.
enum AAX_EProcPtrID : std::int32_t
{
    AAX_eProcPtrID_Create_EffectParameters = 1,
    AAX_eProcPtrID_Create_EffectGUI = 2,
};

// The plug-in sides that the creation routines hand to the host; the host deletes them.
class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;
};

class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

// The native audio routine: called with a range of instance contexts [begin, end).
using AAX_CProcessProc = void (*) (void* const* instancesBegin, const void* instancesEnd);
using AAX_CInstanceInitProc = std::int32_t (*) (const void* instance, std::int32_t action);
using AAX_CBackgroundProc = std::int32_t (*)();

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty (AAX_EProperty property, AAX_CPropertyValue value) = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;

    virtual AAX_Result AddAudioIn (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddDataInPort (AAX_CFieldIndex field, std::uint32_t packetSize,
                                      std::int32_t portType) = 0;
    virtual AAX_Result AddPrivateData (AAX_CFieldIndex field, std::int32_t dataSize,
                                       std::uint32_t options) = 0;

    // The map belongs to the descriptor.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                              AAX_CInstanceInitProc instanceInit,
                                              AAX_CBackgroundProc background) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;

    // The component belongs to the effect descriptor; null when none can be given.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent (AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName (const char* name) = 0;
    virtual AAX_Result AddCategory (std::uint32_t category) = 0;
    virtual AAX_Result AddProcPtr (void* routine, AAX_EProcPtrID id) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;

    // The descriptor belongs to the collection; null when none can be given.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect (const char* effectIdentifier, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName (const char* name) = 0;
    virtual AAX_Result AddPackageName (const char* name) = 0;
    virtual AAX_Result SetPackageVersion (std::uint32_t version) = 0;
};

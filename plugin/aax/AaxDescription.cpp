#include "plugin/aax/AaxDescription.h"

#include "plugin/PluginIdentity.h"
#include "plugin/aax/AaxClasses.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Plug-in IDs of a component: a fixed three-letter stem plus the configuration index in the low byte.
constexpr std::uint32_t nativePluginIdBase = RozIdentity::fourCharCode ("jcaa");
constexpr std::uint32_t audioSuitePluginIdBase = RozIdentity::fourCharCode ("jyaa");

// The largest channel count of a stem that the description offers.
constexpr int maxStemChannels = 8;

AAX_CPropertyValue stemFormatFor (int numChannels)
{
    return numChannels == 1 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo;
}

template <typename Routine>
void* routineAddress (Routine routine)
{
    return reinterpret_cast<void*> (routine);
}
} // namespace

AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    // The first open scope creates the message manager when none exists; the last one to close
    // deletes every DeletedAtShutdown object and then the message manager, also when an
    // exception leaves this routine.
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;

    auto* descriptor = collection != nullptr ? collection->NewDescriptor() : nullptr;

    if (descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    describeAaxEffect (*descriptor);
    collection->AddEffect (RozIdentity::aaxEffectIdentifier, descriptor);
    collection->SetManufacturerName (RozIdentity::manufacturer);
    collection->AddPackageName (RozIdentity::description);
    collection->AddPackageName (RozIdentity::name);
    collection->SetPackageVersion (RozIdentity::versionCode);
    return AAX_SUCCESS;
}

void describeAaxEffect (AAX_IEffectDescriptor& descriptor)
{
    descriptor.AddName (RozIdentity::description);
    descriptor.AddName (RozIdentity::name);
    descriptor.AddCategory (RozIdentity::aaxCategory);

    descriptor.AddProcPtr (routineAddress (&AAXClasses::JuceAAX_GUI::Create),
                           AAX_eProcPtrID_Create_EffectGUI);
    descriptor.AddProcPtr (routineAddress (&AAXClasses::JuceAAX_Processor::Create),
                           AAX_eProcPtrID_Create_EffectParameters);

    for (int index = 0; index < RozIdentity::numChannelConfigurations; ++index)
    {
        auto* component = descriptor.NewComponentDescriptor();

        if (component == nullptr)
            continue;

        const auto& configuration = RozIdentity::channelConfigurations[index];

        if (configuration.numInputs <= maxStemChannels && configuration.numOutputs <= maxStemChannels)
        {
            describeAaxComponent (*component, index, configuration.numInputs, configuration.numOutputs);
            descriptor.AddComponent (component);
        }
    }
}

void describeAaxComponent (AAX_IComponentDescriptor& component, int configIndex, std::int16_t numInputs,
                           std::int16_t numOutputs)
{
    using namespace AAXClasses;

    component.AddAudioIn (inputChannelsField);
    component.AddAudioOut (outputChannelsField);
    component.AddAudioBufferLength (bufferLengthField);
    component.AddDataInPort (bypassField, sizeof (std::int32_t), AAX_eDataInPortType_Buffered);
    component.AddPrivateData (instanceField, sizeof (JuceAAX_Processor*), 0);

    auto* properties = component.NewPropertyMap();

    if (properties == nullptr)
        return;

    properties->AddProperty (AAX_eProperty_ManufacturerID,
                             AAX_CPropertyValue (RozIdentity::manufacturerCode));
    properties->AddProperty (AAX_eProperty_ProductID, AAX_CPropertyValue (RozIdentity::productCode));
    properties->AddProperty (AAX_eProperty_CanBypass, 1);
    properties->AddProperty (AAX_eProperty_InputStemFormat, stemFormatFor (numInputs));
    properties->AddProperty (AAX_eProperty_OutputStemFormat, stemFormatFor (numOutputs));
    properties->AddProperty (AAX_eProperty_PlugInID_Native,
                             AAX_CPropertyValue (nativePluginIdBase + std::uint32_t (configIndex)));
    properties->AddProperty (AAX_eProperty_PlugInID_AudioSuite,
                             AAX_CPropertyValue (audioSuitePluginIdBase + std::uint32_t (configIndex)));
    properties->AddProperty (AAX_eProperty_Constraint_MultiMonoSupport, 1);

    component.AddProcessProc_Native (&algorithmProcessFunction, properties, nullptr, nullptr);
}

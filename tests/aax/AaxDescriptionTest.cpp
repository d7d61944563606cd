#include "RecordingCollection.h"
#include "StubProcessor.h"

#include "plugin/aax/AaxClasses.h"
#include "plugin/aax/AaxDescription.h"
#include "plugin/aax/AaxEntryPoints.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <utility>
#include <vector>

using namespace aaxtest;

namespace
{
// Packs four characters into one number, the first in the top byte: "jcaa" gives 0x6a636161. The
// array length of 5 counts the terminating zero, so a text of another length does not compile. The
// cast to 8 unsigned bits keeps a negative char from filling the higher bytes.
constexpr std::uint32_t code (const char (&text)[5])
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16) |
           (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint32_t (std::uint8_t (text[3]));
}

using PropertyList = std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>>;

// The list is compared as a vector, so the order of the properties counts as well as their values.
// The index is added to the last character of both plug-in IDs: index 2 turns "jcaa" into "jcac"
// and "jyaa" into "jyac".
PropertyList expectedProperties (int index, AAX_CPropertyValue inputStem, AAX_CPropertyValue outputStem)
{
    return {
        {AAX_eProperty_ManufacturerID, AAX_CPropertyValue (code ("VODa"))},
        {AAX_eProperty_ProductID, AAX_CPropertyValue (code ("VAVE"))},
        {AAX_eProperty_CanBypass, 1},
        {AAX_eProperty_InputStemFormat, inputStem},
        {AAX_eProperty_OutputStemFormat, outputStem},
        {AAX_eProperty_PlugInID_Native, AAX_CPropertyValue (code ("jcaa") + std::uint32_t (index))},
        {AAX_eProperty_PlugInID_AudioSuite, AAX_CPropertyValue (code ("jyaa") + std::uint32_t (index))},
        {AAX_eProperty_Constraint_MultiMonoSupport, 1},
    };
}

void* procPtrFor (const RecordingEffect& effect, AAX_EProcPtrID id)
{
    for (const auto& entry : effect.procPtrs)
        if (entry.first == id)
            return entry.second;

    // Null tells the fixture that the routine was not registered; its assertions on the pointers
    // then stop the test before anything is called.
    return nullptr;
}
} // namespace

// Each test starts and must end without a message manager: the description opens and closes the
// framework's initialiser scope itself.
class AaxDescription : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a message manager left by an
    // earlier test is not blamed on this one.
    void SetUp() override { ASSERT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr); }
    void TearDown() override { EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr); }
};

TEST_F (AaxDescription, RegistersOneEffectWithThePackageIdentity)
{
    RecordingCollection collection;
    EXPECT_EQ (ACFRegisterPlugin (&collection), AAX_SUCCESS);

    ASSERT_EQ (collection.descriptors.size(), 1u);
    ASSERT_EQ (collection.effects.size(), 1u);
    EXPECT_EQ (collection.effects[0].first, "com.vizeradi.dezroz2");
    // The effect registered must be the very descriptor that the collection handed out and still
    // owns, not another object with equal contents.
    EXPECT_EQ (collection.effects[0].second, collection.descriptors[0].get());
    EXPECT_EQ (collection.manufacturerNames, std::vector<std::string>{"VIZ ERADI"});
    EXPECT_EQ (collection.packageNames,
               (std::vector<std::string>{"DEZ ROZ v2 Bass Overdrive", "DEZ ROZ v2"}));
    EXPECT_EQ (collection.packageVersions, std::vector<std::uint32_t>{0x20100u});

    const auto& effect = *collection.descriptors[0];
    EXPECT_EQ (effect.names, (std::vector<std::string>{"DEZ ROZ v2 Bass Overdrive", "DEZ ROZ v2"}));
    EXPECT_EQ (effect.categories, std::vector<std::uint32_t>{0x40u});

    // GUI creator first, then the effect-parameters creator.
    ASSERT_EQ (effect.procPtrs.size(), 2u);
    EXPECT_EQ (effect.procPtrs[0].first, AAX_eProcPtrID_Create_EffectGUI);
    EXPECT_EQ (effect.procPtrs[1].first, AAX_eProcPtrID_Create_EffectParameters);
    EXPECT_NE (effect.procPtrs[0].second, nullptr);
    EXPECT_NE (effect.procPtrs[1].second, nullptr);
}

TEST_F (AaxDescription, DescribesOneComponentPerChannelConfigurationInOrder)
{
    RecordingCollection collection;
    ASSERT_EQ (GetEffectDescriptions (&collection), AAX_SUCCESS);
    // Refers into the collection, which has to stay alive for the rest of the test.
    const auto& effect = *collection.descriptors.at (0);

    struct Expected
    {
        AAX_CPropertyValue inputStem, outputStem;
    };
    const Expected configurations[] = {{AAX_eStemFormat_Mono, AAX_eStemFormat_Mono},
                                       {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo},
                                       {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo}};

    ASSERT_EQ (effect.added.size(), 3u);

    // The index is both the place in the table and the offset in the plug-in IDs, so a changed
    // order of configurations also shows up as wrong IDs.
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE (index);
        const auto& component = *effect.added[size_t (index)];

        ASSERT_EQ (component.fields.size(), 5u);
        // Each field's index is its position, and the algorithm context built in the audio test
        // below lists its five pointers in this same order. The sizes fit what they point to
        // there: 4 bytes for the 32-bit bypass value, 8 for a 64-bit instance pointer.
        EXPECT_EQ (component.fields[0].kind, "audioIn");
        EXPECT_EQ (component.fields[0].index, 0);
        EXPECT_EQ (component.fields[1].kind, "audioOut");
        EXPECT_EQ (component.fields[1].index, 1);
        EXPECT_EQ (component.fields[2].kind, "bufferLength");
        EXPECT_EQ (component.fields[2].index, 2);
        EXPECT_EQ (component.fields[3].kind, "dataInPort");
        EXPECT_EQ (component.fields[3].index, 3);
        EXPECT_EQ (component.fields[3].size, 4);
        EXPECT_EQ (component.fields[3].option, 1);
        EXPECT_EQ (component.fields[4].kind, "privateData");
        EXPECT_EQ (component.fields[4].index, 4);
        EXPECT_EQ (component.fields[4].size, 8);
        EXPECT_EQ (component.fields[4].option, 0);

        ASSERT_EQ (component.propertyMaps.size(), 1u);
        EXPECT_EQ (
            component.propertyMaps[0]->properties,
            expectedProperties (index, configurations[index].inputStem, configurations[index].outputStem));

        ASSERT_EQ (component.processProcs.size(), 1u);
        EXPECT_EQ (component.processProcs[0].process, &AAXClasses::algorithmProcessFunction);
        // The routine must be registered with the component's own property map, the one whose
        // contents were just compared.
        EXPECT_EQ (component.processProcs[0].properties, component.propertyMaps[0].get());
        EXPECT_EQ (component.processProcs[0].instanceInit, nullptr);
        EXPECT_EQ (component.processProcs[0].background, nullptr);
    }
}

TEST_F (AaxDescription, ACollectionWithoutDescriptorsGivesNullObjectAndRegistersNothing)
{
    RecordingCollection collection;
    collection.handsOutDescriptors = false;

    // A collection that hands out no descriptor and a null collection give the same result. The
    // empty lists below show that no name or version stays behind from the failed attempt.
    EXPECT_EQ (ACFRegisterPlugin (&collection), -20004);
    EXPECT_EQ (GetEffectDescriptions (nullptr), -20004);
    EXPECT_TRUE (collection.effects.empty());
    EXPECT_TRUE (collection.manufacturerNames.empty());
    EXPECT_TRUE (collection.packageNames.empty());
    EXPECT_TRUE (collection.packageVersions.empty());
}

TEST_F (AaxDescription, AConfigurationWithoutComponentIsLeftOutAndTheOthersDescribed)
{
    RecordingEffect effect;
    // Requests count from zero, so this refuses the mono to stereo component. The last one must
    // still carry offset 2 in its IDs: they follow the configuration's place, not the number of
    // components added so far.
    effect.refusedComponentRequests = {1};
    describeAaxEffect (effect);

    ASSERT_EQ (effect.added.size(), 2u);
    EXPECT_EQ (effect.added[0]->propertyMaps.at (0)->properties,
               expectedProperties (0, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono));
    EXPECT_EQ (effect.added[1]->propertyMaps.at (0)->properties,
               expectedProperties (2, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo));
}

// The creation routines as the host calls them: the processor side owns a processor made by
// createPluginFilter, and runs audio through the registered native routine.
class AaxCreation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The collection and its descriptors are gone when this returns. Only plain function
        // pointers are kept, and those do not depend on them.
        RecordingCollection collection;
        ASSERT_EQ (GetEffectDescriptions (&collection), AAX_SUCCESS);
        const auto& effect = *collection.descriptors[0];
        createParameters = reinterpret_cast<AAX_CreateEffectParametersProc> (
            procPtrFor (effect, AAX_eProcPtrID_Create_EffectParameters));
        createGui =
            reinterpret_cast<AAX_CreateEffectGUIProc> (procPtrFor (effect, AAX_eProcPtrID_Create_EffectGUI));
        // Taken from the mono to mono component, though the audio test runs one input into two
        // outputs: all three components register the same routine.
        process = effect.added.at (0)->processProcs.at (0).process;
        ASSERT_NE (createParameters, nullptr);
        ASSERT_NE (createGui, nullptr);
    }

    AAX_CreateEffectParametersProc createParameters = nullptr;
    AAX_CreateEffectGUIProc createGui = nullptr;
    AAX_CProcessProc process = nullptr;
};

TEST_F (AaxCreation, CreatesTheProcessorAndRunsAudioThroughTheNativeRoutine)
{
    std::unique_ptr<AAX_IEffectParameters> parameters (createParameters());
    std::unique_ptr<AAX_IEffectGUI> gui (createGui());
    ASSERT_NE (parameters, nullptr);
    EXPECT_NE (gui, nullptr);
    // One processor with both objects alive shows that the GUI side makes none of its own.
    EXPECT_EQ (liveStubProcessors.load(), 1);
    EXPECT_EQ (ACFCanUnloadNow (nullptr), ACF_FALSE);

    auto* instance = static_cast<AAXClasses::JuceAAX_Processor*> (parameters.get());
    instance->prepare (1, 2, 48000.0, 64);

    // The input runs from -0.3 to 0.33, so doubled it stays within -0.6 to 0.66. A 9 left in an
    // output is therefore a sample that was never written.
    std::vector<float> input (64), left (64, 9.0f), right (64, 9.0f);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float (i) * 0.01f - 0.3f;

    const float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    const std::int32_t length = 64;
    std::int32_t bypass = 0;
    // The context holds the address of an instance pointer, so the pointer needs a variable that
    // lives through the call.
    AAXClasses::JuceAAX_Processor* instancePointer = instance;
    AAXClasses::JUCEAlgorithmContext context{inputs, outputs, &length, &bypass, &instancePointer};
    void* contexts[] = {&context};

    // The routine takes a begin and an end pointer; the end is one past the last context, so this
    // is a single instance.
    process (contexts, contexts + 1);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // Both outputs must carry the one input at twice its level: sample 40 goes in as 0.1 and
        // comes out as 0.2 on the left and on the right.
        EXPECT_FLOAT_EQ (left[i], 2.0f * input[i]) << i;
        EXPECT_FLOAT_EQ (right[i], 2.0f * input[i]) << i;
    }

    // Released by hand rather than at the end of the scope, so that the counts can be checked with
    // both objects gone.
    parameters.reset();
    gui.reset();
    EXPECT_EQ (liveStubProcessors.load(), 0);
    EXPECT_EQ (ACFCanUnloadNow (nullptr), ACF_OK);
}

TEST_F (AaxCreation, AllocationFailureInTheProcessorGivesNoProcessor)
{
    // The switch works once: nothing here clears it, yet the second creation below must succeed.
    failNextProcessorCreation = true;
    EXPECT_EQ (createParameters(), nullptr);
    EXPECT_EQ (liveStubProcessors.load(), 0);
    EXPECT_EQ (AAXClasses::JuceAAX_Processor::getNumLiveInstances(), 0);
    EXPECT_EQ (ACFCanUnloadNow (nullptr), ACF_OK);

    // The next creation works again.
    std::unique_ptr<AAX_IEffectParameters> parameters (createParameters());
    EXPECT_NE (parameters, nullptr);
}

TEST (AaxEntryPoints, GiveResultsAHostCanRelyOn)
{
    // Starts out pointing at itself, so a null afterwards proves that the entry point cleared it
    // even though it reported failure.
    void* out = &out;
    EXPECT_EQ (ACFRegisterComponent (nullptr, 0, &out), ACF_E_NOTIMPL);
    EXPECT_EQ (out, nullptr);
    EXPECT_EQ (ACFRegisterComponent (nullptr, 0, nullptr), ACF_E_POINTER);

    // Filled again, because the call above has left it null.
    out = &out;
    EXPECT_EQ (ACFGetClassFactory (nullptr, nullptr, nullptr, &out), ACF_E_CLASSNOTREG);
    EXPECT_EQ (out, nullptr);
    EXPECT_EQ (ACFGetClassFactory (nullptr, nullptr, nullptr, nullptr), ACF_E_POINTER);

    std::uint64_t version = 0;
    EXPECT_EQ (ACFGetSDKVersion (&version), ACF_OK);
    EXPECT_EQ (version, rozAaxLayerVersion);
    EXPECT_EQ (ACFGetSDKVersion (nullptr), ACF_E_POINTER);

    EXPECT_EQ (ACFRegisterPlugin (nullptr), -20004);

    // Startups are counted: two of them allow two shutdowns, and the third has nothing left to
    // balance. This holds only if no earlier test leaves a startup open.
    EXPECT_EQ (ACFStartup (nullptr), ACF_OK);
    EXPECT_EQ (ACFStartup (nullptr), ACF_OK);
    EXPECT_EQ (ACFShutdown (nullptr), ACF_OK);
    EXPECT_EQ (ACFShutdown (nullptr), ACF_OK);
    EXPECT_EQ (ACFShutdown (nullptr), ACF_E_UNEXPECTED);
}

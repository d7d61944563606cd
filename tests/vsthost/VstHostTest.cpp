// Loads the built plug-in module as a VST 2.4 host does and checks everything a host reads from it:
// the effect record, names, versions, category, capabilities, speaker arrangements, parameters,
// chunks, and audio through processReplacing against the processor's own output.
//
// Usage: vst_host_test <plug-in module> <reference render> [gtest options] (VstTestMain.cpp)

#include "HostPlayback.h"
#include "VstTestArguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using vsthost::pluginPath;
using vsthost::referencePath;

namespace
{
// Packs four characters into one integer, the first in the highest byte: "VAVE" (56 41 56 45 in
// hex) gives 0x56415645. The parameter is a reference to an array of five, so a literal with more
// or fewer than four characters before its terminator does not compile.
constexpr VstInt32 fourCharCode (const char (&text)[5])
{
    // The step through uint8_t keeps a negative char from spreading its sign over the higher
    // bytes, and the shifts are done unsigned so that a first character of 0x80 or more cannot
    // overflow a signed int.
    return VstInt32 ((std::uint32_t (std::uint8_t (text[0])) << 24) |
                     (std::uint32_t (std::uint8_t (text[1])) << 16) |
                     (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint32_t (std::uint8_t (text[3])));
}

// Gives each test its own effect, so parameters or arrangements changed by one test are not seen
// by the next.
class VstHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<vsthost::Module> (pluginPath);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // the module and the effect without checking them again. TearDown still runs then, and
        // resetting an empty pointer does nothing.
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        effect = std::make_unique<vsthost::Effect> (*module);
        ASSERT_NE (effect->get(), nullptr);
    }

    void TearDown() override
    {
        // The effect goes first: closing it runs code that lives in the module, which must still
        // be loaded.
        effect.reset();
        module.reset();
    }

    // Declared before the effect, so that destruction in reverse order also closes the effect
    // before the module.
    std::unique_ptr<vsthost::Module> module;
    std::unique_ptr<vsthost::Effect> effect;
};
} // namespace

TEST_F (VstHost, ModuleExportsTheVstEntryAndTheAaxEntriesOnly)
{
    EXPECT_NE (module->symbol ("VSTPluginMain"), nullptr);
    // The legacy entry name would bypass the identity answers.
    EXPECT_EQ (module->symbol ("main"), nullptr);

    // These entries are only looked up, not called.
    for (auto* name : {"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
                       "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"})
        EXPECT_NE (module->symbol (name), nullptr) << name;
}

TEST_F (VstHost, EffectRecord)
{
    const auto& record = *effect->get();
    EXPECT_EQ (record.magic, kEffectMagic);
    EXPECT_EQ (record.numInputs, 2);
    EXPECT_EQ (record.numOutputs, 2);
    // The host compares this as a plain integer, so the order of the bytes matters.
    EXPECT_EQ (record.uniqueID, fourCharCode ("VAVE"));
    EXPECT_EQ (record.version, 210);
    EXPECT_EQ (record.numPrograms, 1);
    EXPECT_EQ (record.numParams, 9);
    EXPECT_EQ (record.initialDelay, 0);
    EXPECT_NE (record.processReplacing, nullptr);

    // Editor, replacing processing and chunks; not a synthesiser, no double precision, nothing else.
    EXPECT_EQ (record.flags, VstIntPtr (effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks));
}

TEST_F (VstHost, NamesVersionsAndCategory)
{
    const auto name = effect->queryString (effGetEffectName);
    EXPECT_EQ (name.result, 1);
    EXPECT_EQ (name.text, "DEZ ROZ v2");
    // Ten characters and the terminating null make 11.
    EXPECT_EQ (name.bytesWritten, 11u);

    const auto product = effect->queryString (effGetProductString);
    EXPECT_EQ (product.result, 1);
    EXPECT_EQ (product.text, "DEZ ROZ v2");
    EXPECT_EQ (product.bytesWritten, 11u);

    const auto vendor = effect->queryString (effGetVendorString);
    EXPECT_EQ (vendor.result, 1);
    EXPECT_EQ (vendor.text, "VIZ ERADI");
    EXPECT_EQ (vendor.bytesWritten, 10u);

    // A null buffer gets nothing, and the answer is still true.
    EXPECT_EQ (effect->dispatch (effGetEffectName, 0, 0, nullptr), 1);
    EXPECT_EQ (effect->dispatch (effGetProductString, 0, 0, nullptr), 1);
    EXPECT_EQ (effect->dispatch (effGetVendorString, 0, 0, nullptr), 1);

    // The same number as the version in the effect record; a change of version has to reach both.
    EXPECT_EQ (effect->dispatch (effGetVendorVersion), 210);
    EXPECT_EQ (effect->dispatch (effGetVstVersion), 2400);
    EXPECT_EQ (effect->dispatch (effGetPlugCategory), kPlugCategEffect);
    // The line before compares with the header's name for the category; this one pins the number
    // that a host really receives.
    EXPECT_EQ (kPlugCategEffect, 1);
}

TEST_F (VstHost, CapabilityAnswers)
{
    const struct
    {
        const char* capability;
        // 1 is yes, -1 is a definite no, and 0 means that the plug-in does not know the
        // capability.
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstEvents", -1},
        {"receiveVstMidiEvent", -1},
        {"receiveVstMidiEvents", -1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"sendVstMidiEvents", -1},
        {"receiveVstTimeInfo", 1},
        {"conformsToWindowRules", 1},
        {"bypass", 1},
        {"openCloseAnyThread", -1},
        // Anything else: 0, also what the framework alone would have claimed.
        {"supportsViewDpiScaling", 0},
        {"hasCockosExtensions", 0},
        {"MPE", 0},
        {"offline", 0},
        {"", 0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (effect->canDo (c.capability), c.answer) << '"' << c.capability << '"';

    // No capability name at all is answered like an unknown one.
    EXPECT_EQ (effect->dispatch (effCanDo, 0, 0, nullptr), 0);
}

TEST_F (VstHost, SpeakerArrangementsOfTheChannelConfigurationsOnly)
{
    const struct
    {
        int inputs, outputs;
        bool accepted;
    } cases[] = {
        {1, 1, true},  {1, 2, true},  {2, 2, true},  {2, 1, false}, {0, 2, false},
        {2, 0, false}, {0, 0, false}, {1, 3, false}, {3, 3, false}, {6, 6, false},
    };

    // The proposals go to the same effect one after another, so each answer must also hold
    // whatever arrangement the proposals before it left behind.
    for (const auto& c : cases)
        EXPECT_EQ (effect->setSpeakers (c.inputs, c.outputs), c.accepted)
            << c.inputs << " in / " << c.outputs << " out";

    // Both arrangements are missing here, the input in the value and the output in the pointer.
    EXPECT_EQ (effect->dispatch (effSetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F (VstHost, NineParametersAsTheHostReadsThem)
{
    // In index order, with the values of a fresh effect; a moved parameter would fail here.
    const struct
    {
        const char* name;
        const char* display;
    } expected[] = {
        {"Input", "0.50"},    {"Level", "0.50"}, {"Drive", "0.50"},  {"Low", "0.50"},     {"High", "0.50"},
        {"Presence", "0.50"}, {"Blend", "0.00"}, {"Bypass", "0.00"}, {"Quality", "0.00"},
    };

    ASSERT_EQ (effect->get()->numParams, 9);

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        const auto name = effect->queryString (effGetParamName, i);
        EXPECT_EQ (name.text, expected[i].name);
        // Comparing the text does not show how much was written. The longest name, Presence, needs
        // 9 bytes with its terminator.
        EXPECT_LE (name.bytesWritten, 16u);

        const auto label = effect->queryString (effGetParamLabel, i);
        EXPECT_EQ (label.text, "");

        const auto display = effect->queryString (effGetParamDisplay, i);
        EXPECT_EQ (display.text, expected[i].display);

        EXPECT_EQ (effect->dispatch (effCanBeAutomated, i), 1);
    }

    // A host change reads back and shows in the display text.
    effect->get()->setParameter (effect->get(), 2, 0.8f);
    EXPECT_NEAR (effect->get()->getParameter (effect->get(), 2), 0.8f, 1e-5f);
    EXPECT_EQ (effect->queryString (effGetParamDisplay, 2).text, "0.80");
}

TEST_F (VstHost, ChunkSaveAndRestore)
{
    void* data = nullptr;
    const auto size = effect->dispatch (effGetChunk, 0, 0, &data);
    ASSERT_EQ (size, 192);
    ASSERT_NE (data, nullptr);
    // Copied at once, because the pointer leads to the plug-in's memory, which a later request for
    // a chunk may reuse.
    const std::vector<char> fresh (static_cast<char*> (data), static_cast<char*> (data) + size);

    auto* record = effect->get();
    record->setParameter (record, 2, 0.8f);
    record->setParameter (record, 7, 1.0f);
    EXPECT_NEAR (record->getParameter (record, 2), 0.8f, 1e-5f);

    // The call takes a pointer to writable bytes, so the plug-in gets a copy and the saved
    // original stays fit for the comparison below.
    std::vector<char> copy (fresh);
    effect->dispatch (effSetChunk, 0, VstIntPtr (copy.size()), copy.data());
    // Both parameters were moved away from their defaults above, so 0.5 and 0 can only come from
    // the chunk.
    EXPECT_NEAR (record->getParameter (record, 2), 0.5f, 1e-6f);
    EXPECT_NEAR (record->getParameter (record, 7), 0.0f, 1e-6f);

    // Cleared so that the pointer from the first request cannot pass for a new answer.
    data = nullptr;
    const auto sizeAgain = effect->dispatch (effGetChunk, 0, 0, &data);
    ASSERT_EQ (sizeAgain, 192);
    EXPECT_EQ (std::memcmp (data, fresh.data(), fresh.size()), 0);

    // A second instance restored from the blob reports the same state.
    vsthost::Effect second (*module);
    ASSERT_NE (second.get(), nullptr);
    // Moved off its default of 0.5 first; otherwise the check below would hold even if the chunk
    // were ignored.
    second->setParameter (second.get(), 3, 0.1f);
    second.dispatch (effSetChunk, 0, VstIntPtr (copy.size()), copy.data());
    EXPECT_NEAR (second->getParameter (second.get(), 3), 0.5f, 1e-6f);
}

// Audio through processReplacing at 44.1 and 48 kHz equals the processor's own output for the same
// input in the same blocks (rendered without any wrapper by vst_reference_render).
TEST (VstHostAudio, ProcessReplacingEqualsTheProcessorsOwnOutput)
{
    // The eight blocks add up to 3469 samples: six of 512, one of 300 and one of 97.
    const int length = vsthost::signalLength();
    // Opened once and read on from rate to rate. The file has no header, so the rates, channels
    // and length must follow the order in which the reference render wrote them.
    std::ifstream referenceFile (referencePath, std::ios::binary);
    ASSERT_TRUE (referenceFile.good()) << "no reference render at " << referencePath;

    vsthost::Module module (pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    for (double rate : vsthost::signalRates)
    {
        SCOPED_TRACE (rate);
        std::vector<std::vector<float>> reference (2, std::vector<float> (size_t (length)));
        for (auto& channel : reference)
            referenceFile.read (reinterpret_cast<char*> (channel.data()),
                                std::streamsize (channel.size() * sizeof (float)));
        // A file that is too short sets the stream's fail bit, so old or cut data stops the test
        // here.
        ASSERT_TRUE (referenceFile.good());

        // A new effect for each rate, as the reference builds a new processor for each, so no
        // filter or buffer state crosses over.
        vsthost::Effect effect (module);
        ASSERT_NE (effect.get(), nullptr);
        ASSERT_TRUE (effect.setSpeakers (2, 2));
        // The same largest block as the reference was prepared with, since preparation may depend
        // on it.
        effect.startPlaying (rate, vsthost::maxBlockLength);

        const auto input = vsthost::makeInput (rate);
        vsthost::Channels output (2, std::vector<float> (size_t (length), 0.0f));
        vsthost::playBlocks (effect, input, output, 0, (int)std::size (vsthost::blockLengths));

        effect.stopPlaying();

        double maxDifference = 0.0, energy = 0.0, differenceFromInput = 0.0;
        // Kept apart from the maxima because std::max (a, b) returns a when b is NaN: a NaN sample
        // would leave maxDifference untouched.
        bool finite = true;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < length; ++n)
            {
                const double y = output[size_t (c)][size_t (n)];
                finite = finite && std::isfinite (y);
                maxDifference = std::max (maxDifference, std::abs (y - reference[size_t (c)][size_t (n)]));
                energy += y * y;
                differenceFromInput =
                    std::max (differenceFromInput, std::abs (y - input[size_t (c)][size_t (n)]));
            }

        EXPECT_TRUE (finite);
        // Same code, same samples: anything above float rounding is a wrapper fault.
        EXPECT_LE (maxDifference, 1e-6) << "largest difference from the processor's own output";
        // Equality alone would also hold if both renders were silent. This is the mean square over
        // both channels, so the limit of 1e-6 is an RMS level of 0.001.
        EXPECT_GT (energy / (2.0 * length), 1e-6) << "the plug-in played silence";
        // Likewise, two renders that both handed the input through would be equal; at least one
        // sample must differ clearly from the input.
        EXPECT_GT (differenceFromInput, 1e-3) << "the plug-in passed its input through";
    }
}

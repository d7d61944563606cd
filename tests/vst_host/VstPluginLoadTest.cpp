// Loads the built VST 2.4 plug-in the way a Linux host does (dlopen, VSTPluginMain) and talks to
// it only through the plug-in interface: declarations, processing, automation, chunks.
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct HostLog
{
    std::vector<std::pair<int, float>> automations;
};

// At namespace scope because the callback is a plain function and cannot capture a test's locals.
// Entries therefore outlive a test.
HostLog hostLog;

VstIntPtr hostCallback (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    // Answered without touching the fixture, since a plug-in may ask for the version inside its
    // entry function, before effect is assigned.
    if (opcode == audioMasterVersion)
        return 2400;

    if (opcode == audioMasterAutomate)
        hostLog.automations.emplace_back (index, opt);

    return 0;
}

class LoadedPlugin : public testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves undefined functions at load, so a missing one fails here with
        // dlerror's text and not at a later call.
        library = dlopen (ROZ_VST_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        using Entry = AEffect* (*)(audioMasterCallback);
        auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
        ASSERT_NE (entry, nullptr);

        effect = entry (reinterpret_cast<audioMasterCallback> (&hostCallback));
        ASSERT_NE (effect, nullptr);
        dispatch (effOpen);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so effect can still be
        // null here.
        if (effect != nullptr)
            dispatch (effClose);

        // The library stays loaded: the framework keeps process-wide state until exit.
    }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void* library = nullptr;
    AEffect* effect = nullptr;
};
} // namespace

TEST_F (LoadedPlugin, DeclaresTwoInTwoOutAndNineParameters)
{
    EXPECT_EQ (effect->magic, 0x56737450); // 'VstP'
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->numParams, 9);
    EXPECT_EQ (effect->numPrograms, 1);
    // Four characters packed with the first in the highest byte: 0x56, 0x41, 0x56, 0x45 give
    // 0x56415645.
    EXPECT_EQ (effect->uniqueID, ('V' << 24) | ('A' << 16) | ('V' << 8) | 'E');
    EXPECT_EQ (effect->version, 210);
    EXPECT_NE (effect->flags & effFlagsCanReplacing, 0);
    EXPECT_NE (effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ (effect->flags & effFlagsIsSynth, 0);

    char text[65] = {};
    dispatch (effGetEffectName, 0, 0, text);
    EXPECT_STREQ (text, "DEZ ROZ v2");
    std::memset (text, 0, sizeof (text));
    dispatch (effGetVendorString, 0, 0, text);
    EXPECT_STREQ (text, "VIZ ERADI");

    // In slot order: index 2 is Drive, which the next test relies on when it sets slot 2 and looks
    // for Drive in the chunk.
    const char* names[] = {"Input",    "Level", "Drive",  "Low",    "High",
                           "Presence", "Blend", "Bypass", "Quality"};

    for (int i = 0; i < 9; ++i)
    {
        // Cleared each time so that a name left from the previous slot cannot pass for an answer.
        std::memset (text, 0, sizeof (text));
        dispatch (effGetParamName, i, 0, text);
        EXPECT_STREQ (text, names[i]);
    }
}

TEST_F (LoadedPlugin, ProcessesAutomatesAndSavesItsState)
{
    // Rate and block size go in before effMainsChanged with 1 switches processing on.
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, 512);
    dispatch (effMainsChanged, 0, 1);

    std::vector<float> left (512), right (512), outLeft (512, 9.0f), outRight (512, 9.0f);

    // Only the left input carries the sine, about 382 Hz at 48 kHz (0.05 x 48000 / 2 pi), so the
    // equality check below shows that both outputs match even when the inputs differ.
    for (int j = 0; j < 512; ++j)
    {
        left[(size_t)j] = 0.5f * (float)std::sin (0.05 * j);
        right[(size_t)j] = 0.0f;
    }

    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};

    double energy = 0.0;

    for (int block = 0; block < 8; ++block)
    {
        effect->processReplacing (effect, ins, outs, 512);

        for (int j = 0; j < 512; ++j)
        {
            ASSERT_TRUE (std::isfinite (outLeft[(size_t)j]));
            ASSERT_EQ (outLeft[(size_t)j], outRight[(size_t)j]);
            energy += (double)outLeft[(size_t)j] * outLeft[(size_t)j];
        }
    }

    // Rules out near silence: over 8 x 512 = 4096 samples the bound is an RMS of about 0.0005.
    EXPECT_GT (energy, 1e-3);

    // A value set by the host is reported back to the host for the same slot.
    EXPECT_FLOAT_EQ (effect->getParameter (effect, 2), 0.5f);
    // Drops anything logged earlier, so the entry read below must come from this setParameter
    // call.
    hostLog.automations.clear();
    effect->setParameter (effect, 2, 0.25f);
    EXPECT_FLOAT_EQ (effect->getParameter (effect, 2), 0.25f);
    ASSERT_FALSE (hostLog.automations.empty());
    EXPECT_EQ (hostLog.automations.back().first, 2);
    EXPECT_FLOAT_EQ (hostLog.automations.back().second, 0.25f);

    void* chunk = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &chunk);
    ASSERT_NE (chunk, nullptr);
    // Guards the length below, size - 9, against wrapping round when converted to size_t: the text
    // skips 8 leading bytes and leaves out the last one, so a size of 109 yields 100 characters.
    ASSERT_GT (size, 8);
    const std::string text (static_cast<const char*> (chunk) + 8, (size_t)size - 9);
    EXPECT_NE (text.find ("Drive=\"0.25\""), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ (text.rfind ("<VIZERADI>", 0), 0u) << text;

    // Restore the copy after another change: the value comes back.
    const std::vector<char> saved (static_cast<const char*> (chunk), static_cast<const char*> (chunk) + size);
    // Moves the slot away from the saved 0.25, so that reading 0.25 again shows the chunk was
    // applied.
    effect->setParameter (effect, 2, 0.9f);
    // The byte count travels in value and the data in ptr; the cast is needed because ptr is a
    // non-const void*.
    dispatch (effSetChunk, 0, (VstIntPtr)saved.size(), const_cast<char*> (saved.data()));
    EXPECT_FLOAT_EQ (effect->getParameter (effect, 2), 0.25f);

    dispatch (effMainsChanged, 0, 0);
}

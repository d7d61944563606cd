// What a careless or hostile host does to the plug-in through the VST 2.4 interface: chunks that
// defeat the framework's XML parser, the plug-in's own chunk handed back, missing or shared output
// buffers, processing while suspended, the set-bypass request, values outside 0..1 and their
// echoes, values from text, automation without pause, the host thread's floating-point mode, and
// a table of call patterns that real hosts make, each with what the host must find afterwards.

#include "VstPlugin.h"
#include "VstTestArguments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
constexpr int driveIndex = 2;
constexpr int bypassIndex = 7;
constexpr int qualityIndex = 8;
// The set-bypass request (FST gives it no name).
constexpr int setBypassOpcode = 44;

std::vector<float> noise (int numSamples, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> samples ((size_t)numSamples);

    for (auto& s : samples)
        s = uniform (generator);

    return samples;
}

std::vector<char> getChunk (const vsthost::Effect& effect)
{
    void* data = nullptr;
    const auto size = effect.dispatch (effGetChunk, 0, 0, &data);
    return data == nullptr ? std::vector<char>() : std::vector<char> ((char*)data, (char*)data + size);
}

std::vector<char> blob (const std::string& text, std::uint32_t lengthField)
{
    std::vector<char> bytes{'V', 'C', '2', '!'};

    for (int i = 0; i < 4; ++i)
        bytes.push_back ((char)(lengthField >> (8 * i)));

    bytes.insert (bytes.end(), text.begin(), text.end());
    return bytes;
}

std::vector<char> blob (const std::string& text)
{
    auto bytes = blob (text, (std::uint32_t)text.size());
    bytes.push_back (0);
    return bytes;
}

// One block through processReplacing with the host's own arrays of channel pointers.
void process (const vsthost::Effect& effect, std::vector<float*> inputs, std::vector<float*> outputs,
              int numSamples)
{
    effect->processReplacing (effect.get(), inputs.data(), outputs.data(), numSamples);
}

class VstHostileCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<vsthost::Module> (vsthost::pluginPath);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        effect = std::make_unique<vsthost::Effect> (*module);
        ASSERT_NE (effect->get(), nullptr);
        vsthost::hostState().takeAutomation();
    }

    float parameter (int index) const { return (*effect)->getParameter (effect->get(), index); }
    void setParameter (int index, float value) const
    {
        (*effect)->setParameter (effect->get(), index, value);
    }

    std::unique_ptr<vsthost::Module> module;
    std::unique_ptr<vsthost::Effect> effect;
};
} // namespace

TEST_F (VstHostileCalls, ChunksThatDefeatTheParserReturnAndChangeNothing)
{
    const std::string info = "<ProductInfo Product=\"ROZ\" Version=\"2.1\"/>";
    const std::vector<char> chunks[] = {
        // An endless loop in the parser.
        blob ("<a><?x?>b>", 15),
        blob ("<VIZERADI>" + info + "<?x?>text<Settings Drive=\"0.1\"/></VIZERADI>"),
        // An endless recursion of entity expansion.
        blob ("<!DOCTYPE VIZERADI [<!ENTITY a \"&xa;\">]><VIZERADI>" + info +
              "<Settings Drive=\"&a;\"/></VIZERADI>"),
    };

    setParameter (driveIndex, 0.8f);
    const auto before = getChunk (*effect);

    for (const auto& chunk : chunks)
    {
        auto copy = chunk;
        effect->dispatch (effSetChunk, 0, (VstIntPtr)copy.size(), copy.data());
        EXPECT_EQ (getChunk (*effect), before);
    }

    // A number beyond any double is limited like infinity.
    auto huge = blob ("<VIZERADI>" + info + "<Settings Drive=\"1e99999999999\"/></VIZERADI>");
    effect->dispatch (effSetChunk, 0, (VstIntPtr)huge.size(), huge.data());
    EXPECT_EQ (parameter (driveIndex), 1.0f);
}

TEST_F (VstHostileCalls, TheChunkTheHostWasGivenRestoresWhenHandedBack)
{
    for (int i = 0; i < 100; ++i)
    {
        SCOPED_TRACE (i);
        const float saved = 0.05f + 0.09f * (float)(i % 10);
        setParameter (driveIndex, saved);

        void* data = nullptr;
        const auto size = effect->dispatch (effGetChunk, 0, 0, &data);
        ASSERT_GT (size, 0);

        setParameter (driveIndex, 1.0f - saved);
        effect->dispatch (effSetChunk, 0, size, data);
        ASSERT_NEAR (parameter (driveIndex), saved, 1e-6f);
    }
}

TEST_F (VstHostileCalls, MissingOrSharedOutputsOfALongBlockAreWrittenInBounds)
{
    constexpr int announced = 512;
    constexpr int length = 4096;

    enum class Outputs
    {
        secondMissing,
        secondIsFirst,
        secondInputMissing
    };

    for (const auto layout : {Outputs::secondMissing, Outputs::secondIsFirst, Outputs::secondInputMissing})
    {
        SCOPED_TRACE ((int)layout);
        vsthost::Effect hostile (*module), careful (*module);

        for (auto* e : {&hostile, &careful})
        {
            ASSERT_TRUE (e->setSpeakers (2, 2));
            e->startPlaying (44100.0, announced);
        }

        // Exactly the block's length, so that AddressSanitizer sees a write past it.
        auto in0 = noise (length, 1), in1 = noise (length, 2);
        std::vector<float> out0 (length, 123.0f), out1 (length, 123.0f);
        std::vector<float> expected0 (length), expected1 (length);

        for (int block = 0; block < 3; ++block)
        {
            process (careful, {in0.data(), in1.data()}, {expected0.data(), expected1.data()}, length);

            switch (layout)
            {
                case Outputs::secondMissing:
                    process (hostile, {in0.data(), in1.data()}, {out0.data(), nullptr}, length);
                    break;
                case Outputs::secondIsFirst:
                    process (hostile, {in0.data(), in1.data()}, {out0.data(), out0.data()}, length);
                    break;
                case Outputs::secondInputMissing:
                    process (hostile, {in0.data(), nullptr}, {out0.data(), out1.data()}, length);
                    EXPECT_EQ (out1, expected1);
                    break;
            }

            ASSERT_EQ (out0, expected0) << "block " << block;
        }
    }
}

TEST_F (VstHostileCalls, ProcessingWhileSuspendedGivesSilenceAndResumingPlaysAgain)
{
    const auto input = noise (512, 3);
    auto run = [&] (const vsthost::Effect& e)
    {
        auto in0 = input, in1 = input;
        std::vector<float> out0 (512, 123.0f), out1 (512, 123.0f);
        process (e, {in0.data(), in1.data()}, {out0.data(), out1.data()}, 512);
        return out0;
    };
    auto isProcessed = [&] (const std::vector<float>& out)
    {
        bool finite = true;
        for (float y : out)
            finite = finite && std::isfinite (y);
        return finite && out != input && out != std::vector<float> (512, 0.0f);
    };

    // A host that never resumed: the plug-in resumes itself, as JUCE always has.
    EXPECT_TRUE (isProcessed (run (*effect)));

    effect->startPlaying (44100.0, 512);
    EXPECT_TRUE (isProcessed (run (*effect)));

    effect->stopPlaying();
    EXPECT_EQ (run (*effect), std::vector<float> (512, 0.0f));
    EXPECT_EQ (run (*effect), std::vector<float> (512, 0.0f));

    effect->startPlaying (44100.0, 512);
    EXPECT_TRUE (isProcessed (run (*effect)));
}

TEST_F (VstHostileCalls, SetBypassTakesTheBypassParametersPath)
{
    // The other instance is bypassed through the parameter, as the editor's footswitch does.
    vsthost::Effect throughParameter (*module);
    std::vector<std::vector<float>> outputs[2];

    for (int k = 0; k < 2; ++k)
    {
        const auto& e = k == 0 ? *effect : throughParameter;
        e.startPlaying (44100.0, 512);

        for (int block = 0; block < 4; ++block)
        {
            if (block == 1)
            {
                if (k == 0)
                    EXPECT_EQ (e.dispatch (setBypassOpcode, 0, 1), 1);
                else
                    e->setParameter (e.get(), bypassIndex, 1.0f);

                EXPECT_EQ (e->getParameter (e.get(), bypassIndex), 1.0f) << "what the footswitch shows";
            }

            if (block == 2)
            {
                if (k == 0)
                    e.dispatch (setBypassOpcode, 0, 0);
                else
                    e->setParameter (e.get(), bypassIndex, 0.0f);
            }

            auto in0 = noise (512, 10 + (unsigned)block), in1 = noise (512, 20 + (unsigned)block);
            std::vector<float> out0 (512, 123.0f), out1 (512, 123.0f);
            process (e, {in0.data(), in1.data()}, {out0.data(), out1.data()}, 512);

            if (block == 1)
            {
                EXPECT_EQ (out0, in0) << "bypassed: the input, bit for bit";
                EXPECT_EQ (out1, in1);
            }
            else
                EXPECT_NE (out0, in0) << block;

            outputs[k].push_back (out0);
        }
    }

    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST_F (VstHostileCalls, HostValuesReachTheHostOnlyAsTheParametersNormalisedValueOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    const struct
    {
        int index;
        float sent;
        bool echoed; // once, as the parameter's value after the change
        float afterwards;
    } cases[] = {
        {driveIndex, 2.0f, true, 1.0f},
        {driveIndex, 2.0f, false, 1.0f},
        {driveIndex, -1.0f, true, 0.0f},
        {driveIndex, nan, false, 0.0f},
        {driveIndex, infinity, true, 1.0f},
        {driveIndex, 0.8f, true, 0.8f},
        {driveIndex, 0.8f, false, 0.8f},
        {bypassIndex, 0.7f, true, 1.0f},
        {bypassIndex, 0.9f, false, 1.0f},
        {bypassIndex, 0.2f, true, 0.0f},
        {9, 0.5f, false, 0.0f},
        {-1, 0.5f, false, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.index << " <- " << c.sent);
        setParameter (c.index, c.sent);
        const auto heard = vsthost::hostState().takeAutomation();

        if (c.index < 0 || c.index >= 9)
        {
            EXPECT_TRUE (heard.empty());
            continue;
        }

        EXPECT_NEAR (parameter (c.index), c.afterwards, 1e-6f);

        if (c.echoed)
        {
            ASSERT_EQ (heard.size(), 1u);
            EXPECT_EQ (heard[0].first, c.index);
            EXPECT_EQ (heard[0].second, parameter (c.index));
        }
        else
            EXPECT_TRUE (heard.empty());
    }
}

TEST_F (VstHostileCalls, StringToParameterIsNotHandledAndChangesNothing)
{
    char text[] = "0.9";
    EXPECT_EQ (effect->dispatch (effString2Parameter, driveIndex, 0, text), 0);
    EXPECT_EQ (effect->dispatch (effString2Parameter, driveIndex, 0, nullptr), 0);
    EXPECT_EQ (parameter (driveIndex), 0.5f);
    EXPECT_TRUE (vsthost::hostState().takeAutomation().empty());
}

TEST_F (VstHostileCalls, AutomationWithoutPauseLetsTheAudioThreadGoOn)
{
    effect->startPlaying (48000.0, 64);
    constexpr int blocksToReach = 200;
    std::atomic<int> blocksDone{0};
    std::atomic<bool> flooding{true};
    int blocksDoneWhenTheFloodEnded = -1;

    // The flood ends by itself: when the audio thread has got through its blocks, or after so
    // many changes that an audio thread held inside one block could not have. The host hears
    // nothing meanwhile, so that nothing slows the flood down.
    vsthost::hostState().recordAutomation = false;
    std::thread host (
        [&]
        {
            for (long n = 0; n < 2000000 && blocksDone.load() < blocksToReach; ++n)
                setParameter (qualityIndex, n % 2 == 0 ? 0.0f : 1.0f);

            blocksDoneWhenTheFloodEnded = blocksDone.load();
            flooding = false;
        });

    auto in0 = noise (64, 4), in1 = noise (64, 5);
    std::vector<float> out0 (64), out1 (64);

    while (flooding.load())
    {
        process (*effect, {in0.data(), in1.data()}, {out0.data(), out1.data()}, 64);
        ++blocksDone;
    }

    host.join();
    vsthost::hostState().recordAutomation = true;
    EXPECT_GE (blocksDoneWhenTheFloodEnded, blocksToReach);
}

namespace
{
// One call pattern of a host, made on a fresh effect (opened, not yet resumed), and the checks of
// what the host finds afterwards.
struct CallPattern
{
    const char* name; // a test name: letters and digits only
    void (*run) (const vsthost::Module& module, const vsthost::Effect& effect);
};

// The queries whose answer the plug-in writes through the host's pointer, each given none.
void nullPointerQueries (const vsthost::Module&, const vsthost::Effect& effect)
{
    for (const int opcode : {effEditGetRect, effGetChunk, effGetInputProperties, effGetOutputProperties})
        for (const int index : {0, 1})
            EXPECT_EQ (effect.dispatch (opcode, index, 0, nullptr), 0)
                << "opcode " << opcode << ", index " << index;

    // The speaker arrangement is written through both the value and the pointer.
    VstSpeakerArrangement* arrangement = nullptr;
    EXPECT_EQ (effect.dispatch (effGetSpeakerArrangement, 0, 0, &arrangement), 0);
    EXPECT_EQ (effect.dispatch (effGetSpeakerArrangement, 0, (VstIntPtr)&arrangement, nullptr), 0);

    // The same queries with room for the answers are answered as before.
    VstSpeakerArrangement* output = nullptr;
    ASSERT_EQ (effect.dispatch (effGetSpeakerArrangement, 0, (VstIntPtr)&arrangement, &output), 1);
    EXPECT_EQ (arrangement->numChannels, 2);
    EXPECT_EQ (output->numChannels, 2);

    for (const int opcode : {effGetInputProperties, effGetOutputProperties})
    {
        // The SDK's record has 48 more bytes after the short label, into which JUCE writes its end.
        struct
        {
            VstPinProperties pin;
            char future[48];
        } properties{};

        EXPECT_EQ (effect.dispatch (opcode, 1, 0, &properties.pin), 1) << opcode;
        EXPECT_STREQ (properties.pin.label, opcode == effGetInputProperties ? "Input 1" : "Output 1");
    }

    EXPECT_EQ (getChunk (effect).size(), 192u);
}

// Double precision is not declared, so no double entry is offered that a host might call anyway.
void noDoublePrecisionEntry (const vsthost::Module&, const vsthost::Effect& effect)
{
    EXPECT_EQ (effect->flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_EQ (effect->processDoubleReplacing, nullptr);
}

// Two host threads save the same effect at once (an autosave beside the user's save): each gets
// the whole chunk, and it stays intact while the other thread asks for its own.
void chunksOfTwoThreadsAtOnce (const vsthost::Module&, const vsthost::Effect& effect)
{
    const auto expected = getChunk (effect);
    ASSERT_EQ (expected.size(), 192u);
    std::atomic<int> wrong{0};

    auto save = [&]
    {
        for (int i = 0; i < 2000; ++i)
            if (getChunk (effect) != expected)
                ++wrong;
    };

    std::thread autosave (save);
    save();
    autosave.join();
    EXPECT_EQ (wrong.load(), 0);
}

// After a 1 in / 1 out arrangement the effect still announces two outputs (the record cannot
// shrink): the second carries the processed signal too, never what the host's buffer held.
void monoArrangementWritesEveryOutput (const vsthost::Module&, const vsthost::Effect& effect)
{
    ASSERT_TRUE (effect.setSpeakers (1, 1));
    ASSERT_EQ (effect->numOutputs, 2);
    effect.startPlaying (44100.0, 512);

    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE (block);
        auto in0 = noise (512, 30 + (unsigned)block), in1 = noise (512, 40 + (unsigned)block);
        const auto dry = in0;

        if (block % 2 == 0)
        {
            std::vector<float> out0 (512, 123.0f), out1 (512, 123.0f);
            process (effect, {in0.data(), in1.data()}, {out0.data(), out1.data()}, 512);
            EXPECT_NE (out0, dry);
            EXPECT_EQ (out1, out0);
        }
        else
        {
            // In place: the host's output buffers are its inputs.
            process (effect, {in0.data(), in1.data()}, {in0.data(), in1.data()}, 512);
            EXPECT_NE (in0, dry);
            EXPECT_EQ (in1, in0);
        }
    }
}

const CallPattern callPatterns[] = {
    {"NullPointerQueries", nullPointerQueries},
    {"NoDoublePrecisionEntry", noDoublePrecisionEntry},
    {"ChunksOfTwoThreadsAtOnce", chunksOfTwoThreadsAtOnce},
    {"MonoArrangementWritesEveryOutput", monoArrangementWritesEveryOutput},
};

void PrintTo (const CallPattern& pattern, std::ostream* out)
{
    *out << pattern.name;
}

class VstCallPattern : public ::testing::TestWithParam<CallPattern>
{
};
} // namespace

TEST_P (VstCallPattern, LeavesTheHostAndThePluginSound)
{
    vsthost::Module module (vsthost::pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    vsthost::Effect effect (module);
    ASSERT_NE (effect.get(), nullptr);
    GetParam().run (module, effect);
}

INSTANTIATE_TEST_SUITE_P (HostCalls, VstCallPattern, ::testing::ValuesIn (callPatterns),
                          [] (const ::testing::TestParamInfo<CallPattern>& row)
                          { return std::string (row.param.name); });

#if defined(__SSE2__) || defined(_M_X64)
namespace
{
// The mode without the exception flags, which any arithmetic may raise.
unsigned controlBits()
{
    return _mm_getcsr() & ~0x3fu;
}
} // namespace

TEST (VstHostThreadMode, OpeningAnEffectLeavesTheHostThreadsFloatingPointModeAlone)
{
    vsthost::Module module (vsthost::pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    const unsigned original = controlBits();

    for (const unsigned mode : {original & ~(unsigned)_MM_FLUSH_ZERO_MASK, original | _MM_FLUSH_ZERO_MASK})
    {
        _mm_setcsr (mode);
        {
            vsthost::Effect effect (module); // VSTPluginMain and effOpen
            ASSERT_NE (effect.get(), nullptr);
            EXPECT_EQ (controlBits(), mode);
        }
        EXPECT_EQ (controlBits(), mode);
    }

    _mm_setcsr (original);
}
#endif

#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"
#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

using namespace rozTest;

TEST (ProcessorBlocks, EveryOutputCarriesTheProcessedLeftInput)
{
    auto monoIn = makeProcessor (1, 2);
    auto stereoIn = makeProcessor (2, 2);

    for (unsigned block = 0; block < 4; ++block)
    {
        const auto left = noise (512, 10 + block);
        const auto right = noise (512, 100 + block, 0.9f);

        const auto a = runMono (*monoIn, left, 2);
        const auto b = runBlock (*stereoIn, {left, right}, 2);

        const auto reference = channel (a, 0);
        EXPECT_NE (reference, left);
        EXPECT_EQ (channel (a, 1), reference) << block;
        EXPECT_EQ (channel (b, 0), reference) << block;
        EXPECT_EQ (channel (b, 1), reference) << block;
    }
}

TEST (ProcessorBlocks, OutputEqualsTheEngineRunDirectly)
{
    auto processor = makeProcessor (1, 1);

    // The same engine by hand: one oversampler and one circuit channel.
    Oversampler oversampler;
    CircuitChannel circuit;
    oversampler.setFactor (2);
    circuit.prepare (88200.0);
    circuit.applyChangedControls();

    std::vector<double> in (1024), over (8 * 1024), out (1024);
    const int sizes[] = {512, 1, 0, 1024, 300, 512, 512, 777};

    for (int b = 0; b < (int)std::size (sizes); ++b)
    {
        const int n = sizes[b];

        if (b == 3)
        {
            // Drive to 7.5 from the host: the processor applies it at the start of this block.
            setFromHost (*processor, ParameterIndex::drive, 0.75f);
            circuit.controls[CircuitChannel::driveControl].setValue (
                processor->getInternalParameter (ParameterIndex::drive)->getValue() / 10.0);
            circuit.applyChangedControls();
        }

        if (b == 5)
        {
            setFromHost (*processor, ParameterIndex::quality, 1.0f);
            oversampler.setFactor (4); // in the block at whose start the change is applied
        }

        if (b == 6)
            circuit.prepare (44100.0 * 4.0); // and the circuit one block later

        const auto input = noise (n, 1000 + (unsigned)b);
        const auto result = runMono (*processor, input, 1);

        for (int j = 0; j < n; ++j)
            in[(size_t)j] = (double)input[(size_t)j];

        oversampler.upsample (&oversampler, in.data(), over.data(), n);

        for (int k = 0; k < n * oversampler.factor; ++k)
            circuit.processSample (over[(size_t)k]);

        oversampler.downsample (&oversampler, over.data(), out.data(), n);

        for (int j = 0; j < n; ++j)
            ASSERT_EQ (result.getSample (0, j), (float)out[(size_t)j]) << "block " << b << " sample " << j;
    }
}

TEST (ProcessorBlocks, BypassLeavesTheBlockUntouchedWhileTasksStillRun)
{
    auto processor = makeProcessor (2, 2);
    setFromHost (*processor, ParameterIndex::bypass, 1.0f);

    const auto left = noise (256, 1);
    const auto right = noise (256, 2);
    auto out = runBlock (*processor, {left, right}, 2);
    EXPECT_TRUE (processor->isBypassed());
    EXPECT_EQ (channel (out, 0), left);
    EXPECT_EQ (channel (out, 1), right);

    // A change and a new host rate while bypassed are still taken.
    setFromHost (*processor, ParameterIndex::drive, 0.8f);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    out = runBlock (*processor, {left, right}, 2);
    EXPECT_EQ (channel (out, 0), left);
    EXPECT_EQ (processor->getNumQueuedTasks(), 1u); // the circuits' preparation for 96 kHz
    EXPECT_EQ (processor->getCircuit (0).controls[CircuitChannel::driveControl].value,
               processor->getInternalParameter (ParameterIndex::drive)->getValue() / 10.0);
    EXPECT_EQ (processor->getPreparedSampleRate(), 48000.0);

    runBlock (*processor, {left, right}, 2);
    EXPECT_EQ (processor->getCircuit (1).sampleRate, 96000.0);

    setFromHost (*processor, ParameterIndex::bypass, 0.0f);
    out = runBlock (*processor, {left, right}, 2);
    EXPECT_FALSE (processor->isBypassed());
    EXPECT_NE (channel (out, 0), left);
}

TEST (ProcessorBlocks, BypassIsOnFromHalfUpAndInputIsALinearGain)
{
    auto processor = makeProcessor();
    auto* bypass = processor->getInternalParameter (ParameterIndex::bypass);
    const std::vector<float> silence (16, 0.0f);

    bypass->setValue (0.49);
    runMono (*processor, silence);
    EXPECT_FALSE (processor->isBypassed());

    bypass->setValue (0.5);
    runMono (*processor, silence);
    EXPECT_TRUE (processor->isBypassed());

    setFromHost (*processor, ParameterIndex::input, 0.75f);
    runMono (*processor, silence);
    EXPECT_EQ (processor->getInputGain(), 1.5);
}

TEST (ProcessorBlocks, TenDriveChangesBeforeABlockApplyTheLatestValue)
{
    auto processor = makeProcessor();

    for (int i = 1; i <= 10; ++i)
        setFromHost (*processor, ParameterIndex::drive, 0.05f * (float)i);

    // One task waits for Drive, whatever the number of changes; another parameter has its own.
    EXPECT_EQ (processor->getNumQueuedTasks(), 1u);
    setFromHost (*processor, ParameterIndex::bass, 0.2f);
    EXPECT_EQ (processor->getNumQueuedTasks(), 2u);

    // A block of no samples still drains the queue.
    runMono (*processor, {});
    EXPECT_EQ (processor->getNumQueuedTasks(), 0u);

    const double latest = processor->getInternalParameter (ParameterIndex::drive)->getValue();
    EXPECT_NEAR (latest, 5.0, 1e-6);

    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (processor->getCircuit (k).controls[CircuitChannel::driveControl].value, latest / 10.0);
        EXPECT_FALSE (processor->getCircuit (k).controls[CircuitChannel::driveControl].changed);
    }

    // Once its task has run, the next change queues another.
    setFromHost (*processor, ParameterIndex::drive, 0.3f);
    EXPECT_EQ (processor->getNumQueuedTasks(), 1u);
    runMono (*processor, {});
    EXPECT_EQ (processor->getCircuit (0).controls[CircuitChannel::driveControl].value,
               processor->getInternalParameter (ParameterIndex::drive)->getValue() / 10.0);
}

TEST (ProcessorBlocks, SampleRateChanges)
{
    struct Case
    {
        const char* what;
        double rate;
        bool changeQualityFirst; // Quality to 1 and back to 0, still 2x
        double storedAfterFirstBlock;
        double circuitsAfterFirstBlock;
        double circuitsAfterSecondBlock;
    };

    const Case cases[] = {
        {"within 50 Hz", 44110.0, false, 44100.0, 88200.0, 88200.0},
        {"48 kHz", 48000.0, false, 48000.0, 88200.0, 96000.0},
        {"below 44.1 kHz", 32000.0, false, 44100.0, 88200.0, 88200.0},
        {"below 44.1 kHz with a Quality change", 32000.0, true, 32000.0, 88200.0, 64000.0},
    };

    for (auto& c : cases)
    {
        auto processor = makeProcessor (1, 2, 44100.0);
        const auto input = noise (128, 3);
        runMono (*processor, input);

        processor->setRateAndBufferSizeDetails (c.rate, 128);

        if (c.changeQualityFirst)
        {
            setFromHost (*processor, ParameterIndex::quality, 1.0f);
            setFromHost (*processor, ParameterIndex::quality, 0.0f);
        }

        runMono (*processor, input);
        EXPECT_EQ (processor->getPreparedSampleRate(), c.storedAfterFirstBlock) << c.what;
        EXPECT_EQ (processor->getCircuit (0).sampleRate, c.circuitsAfterFirstBlock) << c.what;

        runMono (*processor, input);
        EXPECT_EQ (processor->getCircuit (0).sampleRate, c.circuitsAfterSecondBlock) << c.what;
        EXPECT_EQ (processor->getCircuit (1).sampleRate, c.circuitsAfterSecondBlock) << c.what;
        EXPECT_EQ (processor->getOversampler (1).factor, 2) << c.what;
    }
}

TEST (ProcessorBlocks, QualityChangeTakesTwoBlocks)
{
    auto processor = makeProcessor (1, 2, 32000.0);
    const auto input = noise (64, 4);
    runMono (*processor, input);

    setFromHost (*processor, ParameterIndex::quality, 1.0f);
    EXPECT_EQ (processor->getOversampler (0).factor, 2);

    // Block N: the oversamplers switch, the preparation is queued.
    runMono (*processor, input);
    EXPECT_EQ (processor->getOversamplingFactor(), 4.0);
    EXPECT_FALSE (processor->isReconfigurePending());
    EXPECT_EQ (processor->getPreparedSampleRate(), 32000.0);

    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (processor->getOversampler (k).factor, 4);
        EXPECT_EQ (processor->getCircuit (k).sampleRate, 88200.0);
    }

    // Block N + 1 starts by preparing the circuits for the host rate times 4.
    runMono (*processor, input);

    for (int k = 0; k < 2; ++k)
        EXPECT_EQ (processor->getCircuit (k).sampleRate, 128000.0);
}

TEST (ProcessorBlocks, LongBlockEqualsPiecesOfAtMost8192)
{
    auto whole = makeProcessor (1, 2);
    auto pieces = makeProcessor (1, 2);
    const auto input = noise (20000, 5);

    const auto a = runMono (*whole, input);

    std::vector<float> expected;

    for (int start = 0; start < 20000; start += 8192)
    {
        const int n = std::min (8192, 20000 - start);
        const auto piece =
            runMono (*pieces, std::vector<float> (input.begin() + start, input.begin() + start + n));
        const auto samples = channel (piece, 0);
        expected.insert (expected.end(), samples.begin(), samples.end());
    }

    EXPECT_EQ (channel (a, 0), expected);
    EXPECT_EQ (channel (a, 1), expected);
}

namespace
{
// Four blocks of noise after a fault: every sample finite, and none of the blocks silent.
void expectPlaysAgain (RozAudioProcessor& processor, unsigned firstSeed, const std::string& what)
{
    for (unsigned block = 0; block < 4; ++block)
    {
        const auto out = runMono (processor, noise (512, firstSeed + block));
        float peak = 0.0f;

        for (int j = 0; j < 512; ++j)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (1, j))) << what << " block " << block;
            peak = std::max (peak, std::abs (out.getSample (1, j)));
        }

        EXPECT_GT (peak, 1e-3f) << what << " block " << block;
    }
}
} // namespace

// A non-finite input sample keeps its piece from the engine, which goes on as if the piece had
// not been. A finite one far beyond full scale goes through and comes out far beyond it (1e30 gave
// up to 4.5e31, and 8.9e25 0.1 s later): an output sample above 1e4 silences its piece and
// restarts the engine, which goes on as a new one.
TEST (ProcessorBlocks, BadInputGivesASilentPieceAndTheEngineRecovers)
{
    const struct
    {
        float bad;
        bool restarts;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), false},
                 {std::numeric_limits<float>::infinity(), false},
                 {1e30f, true},
                 {std::numeric_limits<float>::max(), true}};

    for (const auto& c : cases)
    {
        auto hit = makeProcessor (1, 2);
        auto clean = makeProcessor (1, 2);
        auto fresh = makeProcessor (1, 2);

        const auto first = noise (512, 6);
        const auto later = noise (512, 7);
        auto broken = noise (512, 8);
        broken[100] = c.bad;

        runMono (*hit, first);
        runMono (*clean, first);

        const auto silent = runMono (*hit, broken);

        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 512; ++j)
                ASSERT_EQ (silent.getSample (ch, j), 0.0f) << c.bad;

        auto& reference = c.restarts ? *fresh : *clean;
        EXPECT_EQ (channel (runMono (*hit, later), 0), channel (runMono (reference, later), 0)) << c.bad;
    }
}

TEST (ProcessorBlocks, NoOutputSampleIsEverNonFiniteAndTheEnginePlaysAgain)
{
    // The highest host rates at both qualities, where a tone stack gliding across rates once
    // diverged, each followed by a normal rate again.
    const struct
    {
        double rate;
        float quality;
    } cases[] = {{384000.0, 1.0f}, {768000.0, 0.0f}};

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (1, 2, c.rate);
        setFromHost (*processor, ParameterIndex::quality, c.quality);
        int silentBlocks = 0;

        for (int block = 0; block < (int)c.rate / 512; ++block)
        {
            const auto out = runMono (*processor, noise (512, (unsigned)block));
            bool silent = true;

            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < 512; ++j)
                {
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, j))) << c.rate << " block " << block;
                    silent = silent && out.getSample (ch, j) == 0.0f;
                }

            silentBlocks += silent ? 1 : 0;
        }

        // Back at 48 kHz the circuit plays again (how soon it settles is the tone stack's own
        // matter): a silenced piece never leaves the engine stuck.
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        runMono (*processor, noise (512, 1));

        expectPlaysAgain (*processor, 2,
                          std::to_string (c.rate) + " Hz, " + std::to_string (silentBlocks) +
                              " silent blocks");
    }
}

TEST (ProcessorBlocks, ACircuitStateGoneNonFiniteGivesASilentPieceAndAFreshEngine)
{
    // Whatever makes the circuit diverge, the host never gets its samples: here a tone-stack
    // state is poisoned from outside, between two blocks.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        auto processor = makeProcessor (1, 2);
        const std::pair<int, float> knobs[] = {{ParameterIndex::drive, 0.8f},
                                               {ParameterIndex::bass, 0.3f},
                                               {ParameterIndex::blend, 0.4f},
                                               {ParameterIndex::output, 0.7f}};
        for (const auto& knob : knobs)
            setFromHost (*processor, knob.first, knob.second);
        runMono (*processor, noise (512, 3));

        auto& circuit = const_cast<CircuitChannel&> (processor->getCircuit (0));
        circuit.toneStack.filter.s1 = bad;

        // The restart happens on the audio thread, inside the block: it allocates nothing.
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.copyFrom (0, 0, noise (512, 4).data(), 512);
        juce::MidiBuffer midi;
        const long allocationsBefore = testalloc::allocationsOnThisThread;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (testalloc::allocationsOnThisThread - allocationsBefore, 0) << bad;

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 512; ++j)
                ASSERT_EQ (buffer.getSample (c, j), 0.0f) << bad;

        // The restarted circuit is a new one with the same controls, at the same rate.
        CircuitChannel fresh;
        for (const auto& knob : knobs)
            fresh.controls[parameterTable[(size_t)knob.first].change.controlRecord].setValue (
                processor->getInternalParameter (knob.first)->getValue() / 10.0);
        fresh.prepare (88200.0);
        fresh.applyChangedControls();
        const auto input = noise (4096, 5);
        for (size_t k = 0; k < input.size(); ++k)
        {
            double a = input[k], b = input[k];
            circuit.processSample (a);
            fresh.processSample (b);
            ASSERT_EQ (a, b) << bad << ", sample " << k;
        }

        // The next pieces play again.
        expectPlaysAgain (*processor, 6, std::to_string (bad));
    }
}

/*
 * Pins down what a processor reports straight after construction, before a block has run, and what
 * it leaves behind when it goes. The first tests read one instance through its host-facing slots
 * and its internal getters and compare the answers with the parameter table and with literals. The
 * later ones vary the surroundings: channel layouts, destruction with tasks still queued, and the
 * calling thread's floating-point mode. That last test exists only where SSE control registers do,
 * and it puts the thread's mode back at its end.
 */
#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using namespace rozTest;

TEST (ProcessorConstruction, NewInstanceMatchesTheParameterTable)
{
    RozAudioProcessor processor;
    const auto& slots = processor.getParameters();
    // Fatal, because the loop below dereferences slots[i] for nine indices.
    ASSERT_EQ (slots.size(), 9);

    // Written out by hand, so a changed default in the table fails here as well. Drive at 0.5, for
    // example, is the internal value 5.0. Both 0.5 and 0.0 are exact in float, which lets the slot
    // values be compared for equality.
    const double expectedNormalised[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0, 0.0};
    const char* expectedNames[] = {"Input",    "Level", "Drive",  "Low",    "High",
                                   "Presence", "Blend", "Bypass", "Quality"};

    // One index addresses the table row, the internal parameter, the host slot and both literal
    // arrays, so reordering the parameters breaks this loop.
    for (int i = 0; i < 9; ++i)
    {
        auto* parameter = processor.getInternalParameter (i);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getIdentity().id, juce::String (parameterTable[(size_t)i].id)) << i;
        EXPECT_EQ (parameter->getValue(), parameterTable[(size_t)i].defaultValue) << i;
        EXPECT_EQ (parameter->getValueNormalized(), expectedNormalised[i]) << i;

        // What the host sees through slot i
        EXPECT_EQ (slots[i]->getName (64), juce::String (expectedNames[i])) << i;
        EXPECT_EQ (slots[i]->getValue(), (float)expectedNormalised[i]) << i;
    }

    // The indices just outside 0..8 give null.
    EXPECT_EQ (processor.getInternalParameter (-1), nullptr);
    EXPECT_EQ (processor.getInternalParameter (9), nullptr);

    EXPECT_EQ (processor.getNumQueuedTasks(), 0u);
    EXPECT_EQ (processor.getOversamplingFactor(), 2.0);
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100.0);
    // Input at its default of 0.5 is unity gain; the gain is twice the normalised value, so 0.75
    // would give 1.5.
    EXPECT_EQ (processor.getInputGain(), 1.0);
    EXPECT_FALSE (processor.isBypassed());
    EXPECT_FALSE (processor.isReconfigurePending());
    EXPECT_EQ (processor.getMaxBlockSize(), 8192);

    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (processor.getOversampler (k).factor, 2) << k;
        // The prepared 44100 Hz times the oversampling factor of 2.
        EXPECT_EQ (processor.getCircuit (k).sampleRate, 88200.0) << k;

        // The construction applied the marks of every control with a set-up (record 0, the
        // circuit's own input gain, has none and is read on every sample).
        for (int record = 1; record < CircuitChannel::numControls; ++record)
            EXPECT_FALSE (processor.getCircuit (k).controls[record].changed) << k << " " << record;
    }
}

TEST (ProcessorConstruction, FixedAnswers)
{
    RozAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "DEZ ROZ v2");
    EXPECT_EQ (processor.getInputChannelName (0), "Left");
    EXPECT_EQ (processor.getInputChannelName (1), "Right");
    EXPECT_EQ (processor.getOutputChannelName (1), "Right");
    // From the third channel on, the name is the one-based number: index 2 gives "3".
    EXPECT_EQ (processor.getInputChannelName (2), "3");
    EXPECT_EQ (processor.getOutputChannelName (2), "3");
    EXPECT_TRUE (processor.isInputChannelStereoPair (5));
    EXPECT_TRUE (processor.isOutputChannelStereoPair (0));
    EXPECT_FALSE (processor.silenceInProducesSilenceOut());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    // There is a single program, so selecting number 3 and renaming program 0 must both change
    // nothing and queue nothing.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getNumQueuedTasks(), 0u);
}

TEST (ProcessorConstruction, AcceptsExactlyTheThreeChannelConfigurations)
{
    RozAudioProcessor processor;

    struct Case
    {
        int ins, outs;
        bool accepted;
    };

    // Mono to stereo is accepted but stereo to mono is not, although each count is allowed by
    // itself.
    const Case cases[] = {{1, 1, true},  {1, 2, true},  {2, 2, true},  {2, 1, false},
                          {0, 2, false}, {2, 0, false}, {4, 4, false}, {64, 64, false}};

    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.ins));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outs));
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.ins << "/" << c.outs;
    }

    // What the VST 2.4 wrapper announces: the largest counts that the layouts allow.
    EXPECT_EQ (processor.getBus (true, 0)->getMaxSupportedChannels (64), 2);
    // The 64 is only the upper limit of the search; the answer comes from the layouts accepted
    // above.
    EXPECT_EQ (processor.getBus (false, 0)->getMaxSupportedChannels (64), 2);
}

TEST (ProcessorConstruction, DestroyingWithQueuedTasksIsSafe)
{
    // The queue discards its tasks (TaskQueue.DestroyingTheQueueRunsNothing); here the
    // parameters and slots they refer to go afterwards, which the sanitizer builds watch.
    auto processor = std::make_unique<RozAudioProcessor>();

    // 0.9 differs from every starting value, and each parameter has its own task, hence nine in
    // the queue.
    for (int i = 0; i < 9; ++i)
        setFromHost (*processor, i, 0.9f);

    EXPECT_EQ (processor->getNumQueuedTasks(), 9u);
    processor.reset();
}

#if defined(__SSE2__) || defined(_M_X64)
namespace
{
// The mode without the exception flags, which any arithmetic may raise.
unsigned controlBits()
{
    // The low six bits are the sticky exception flags: 0x1fa0, with the inexact flag raised,
    // compares as 0x1f80.
    return _mm_getcsr() & ~0x3fu;
}
} // namespace

TEST (ProcessorConstruction, TheHostsThreadKeepsItsFloatingPointMode)
{
    const unsigned original = controlBits();
    const unsigned flushToZero = _MM_FLUSH_ZERO_MASK;

    // Building the oversamplers switches to flush-to-zero; blocks switch to it for their length.
    for (const unsigned mode : {original & ~flushToZero, original | flushToZero})
    {
        // Both starting modes are needed: from a cleared bit, a leftover flush-to-zero shows; from
        // a set bit, code that merely clears it on the way out does.
        _mm_setcsr (mode);
        auto processor = makeProcessor (1, 2);
        EXPECT_EQ (controlBits(), mode) << "after construction";

        runMono (*processor, noise (64, 1));
        EXPECT_EQ (controlBits(), mode) << "after a block";

        processor.reset();
        EXPECT_EQ (controlBits(), mode) << "after destruction";
    }

    // The checks above are non-fatal, so a mismatch still reaches this line and later tests on
    // this thread get their mode back.
    _mm_setcsr (original);
}
#endif

/*
 * Checks the processor's saved state from the outside: what a save writes, what a restore changes,
 * and when the change reaches the audio side. The tests build blobs by hand, push them through
 * restore(), which also collects the debugger messages, and read the result back with valueOf() on
 * each parameter's own scale. Restoring updates the parameter values at once, but oversampler and
 * circuits follow only as blocks are processed. That is why the last two tests run blocks through
 * the shared support helpers and the others need none.
 */
#include "plugin/DebuggerOutput.h"
#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace rozTest;

namespace
{
// The layout is magic, text length, text and one zero byte. JUCE's writeInt is little-endian, so
// the magic lands as 56 43 32 21. The length leaves out the closing zero: 183 characters of text
// give 8 + 183 + 1 = 192 bytes.
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The attributes go in verbatim, so a test can pass out-of-range values, or leave attributes out
// to see what the restore puts in their place.
juce::MemoryBlock settingsBlob (const std::string& attributes)
{
    return blobOf ("<VIZERADI><ProductInfo Product=\"ROZ\" Version=\"2.1\"/><Settings " + attributes +
                   "/></VIZERADI>");
}

// Lives at namespace level because the listener lambda in restore() captures nothing and so can
// only reach static storage.
std::string debuggerOutput;

// Restores the blob and returns what the debugger output shows meanwhile, one line a message.
// The standard streams get nothing: a host may have left the plug-in's std::cerr unconstructed.
std::string restore (RozAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    // Without this, messages of an earlier restore would be counted again.
    debuggerOutput.clear();
    RozDebugger::setListener ([] (const juce::String& message)
                              { debuggerOutput += message.toStdString() + "\n"; });
    // Each capture must be ended by its GetCaptured call below, because GoogleTest allows only one
    // capture per stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    // The listener is removed before returning, so that messages from later calls outside
    // restore() don't end up in the string.
    RozDebugger::setListener (nullptr);
    return debuggerOutput;
}

// The result is on the parameter's own scale, not normalised: a normalised 0.5 reads as 1.0 for
// Input (range 0 to 2) and as 5.0 for Blend (range 0 to 10).
double valueOf (RozAudioProcessor& processor, int index)
{
    return processor.getInternalParameter (index)->getValue();
}
} // namespace

TEST (ProcessorState, NewInstanceSavesTheExact192ByteBlob)
{
    RozAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto expected = blobOf (
        "<VIZERADI><ProductInfo Product=\"ROZ\" Version=\"2.1\"/><Settings Input=\"0.5\" Output=\"0.5\" "
        "Drive=\"0.5\" Bass=\"0.5\" Treble=\"0.5\" Blend=\"0\" Presence=\"0.5\" Bypass=\"0\" Quality=\"0\"/>"
        "</VIZERADI>");

    ASSERT_EQ (saved.getSize(), 192u);
    EXPECT_EQ (saved, expected);
}

TEST (ProcessorState, RoundTripIntoANewInstanceChangesNothing)
{
    RozAudioProcessor first, second;
    juce::MemoryBlock saved;
    first.getStateInformation (saved);

    EXPECT_EQ (restore (second, saved), "Settings loaded\n");
    // The restored values equal the ones already there, so no apply task is queued.
    EXPECT_EQ (second.getNumQueuedTasks(), 0u);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (valueOf (second, i), parameterTable[(size_t)i].defaultValue) << i;

    // Changed settings travel exactly too.
    setFromHost (first, ParameterIndex::drive, 0.37f);
    setFromHost (first, ParameterIndex::blend, 0.55f);
    setFromHost (first, ParameterIndex::bypass, 1.0f);
    // The block still holds the first blob, which this save has to replace.
    first.getStateInformation (saved);
    restore (second, saved);

    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ (valueOf (second, i), valueOf (first, i)) << i;

    // One task for each of the three parameters that changed. They are still queued because this
    // instance has not processed a block.
    EXPECT_EQ (second.getNumQueuedTasks(), 3u);
}

TEST (ProcessorState, MissingAttributesAndTheDebuggerMessage)
{
    RozAudioProcessor processor;
    // Both switches are turned on first, so that reading 0 afterwards proves the restore reset
    // them and did not merely leave them alone.
    setFromHost (processor, ParameterIndex::bypass, 1.0f);
    setFromHost (processor, ParameterIndex::quality, 1.0f);

    // Without Blend, Bypass and Quality: Blend 0.5 normalised (5, not its default 0), Bypass off,
    // 2x; "input" in other letter case counts as missing.
    EXPECT_EQ (restore (processor, settingsBlob ("input=\"0.1\" Drive=\"0.2\"")), "Settings loaded\n");
    // Had "input" been accepted, this would read 0.2; the missing attribute gives 0.5 normalised,
    // which is 1.0 on Input's scale.
    EXPECT_EQ (valueOf (processor, ParameterIndex::input), 1.0);
    EXPECT_NEAR (valueOf (processor, ParameterIndex::drive), 2.0, 1e-12);
    EXPECT_EQ (valueOf (processor, ParameterIndex::blend), 5.0);
    EXPECT_EQ (valueOf (processor, ParameterIndex::bypass), 0.0);
    EXPECT_EQ (valueOf (processor, ParameterIndex::quality), 0.0);

    // A refused blob changes nothing and says nothing.
    const auto refused =
        blobOf ("<VIZERADI><ProductInfo Product=\"roz\"/><Settings Drive=\"1\"/></VIZERADI>");
    // Applying this blob would have moved Drive to 10, so the unchanged 2.0 shows that nothing was
    // taken from it.
    EXPECT_EQ (restore (processor, refused), "");
    EXPECT_NEAR (valueOf (processor, ParameterIndex::drive), 2.0, 1e-12);
    // Five bytes cannot even hold the eight-byte header.
    EXPECT_EQ (restore (processor, juce::MemoryBlock (5, true)), "");
}

TEST (ProcessorState, HostileValuesStayInRangeAndTheOutputFinite)
{
    auto processor = makeProcessor (1, 2);
    restore (*processor,
             settingsBlob ("Input=\"nan\" Output=\"1e308\" Drive=\"-5\" Bass=\"inf\" Treble=\"-inf\" "
                           "Blend=\"-0.5\" Presence=\"abc\" Bypass=\"7\" Quality=\"-3\""));

    EXPECT_EQ (valueOf (*processor, ParameterIndex::input), 1.0); // not a number: left alone
    // The text value is limited to 0..1 before it is scaled: 1e308 becomes 1 and then 10.0, while
    // Drive's -5 becomes 0.
    EXPECT_EQ (valueOf (*processor, ParameterIndex::output), 10.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::drive), 0.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::bass), 10.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::treble), 0.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::blend), 0.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::presence), 0.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::bypass), 1.0);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::quality), 0.0);

    // Host values outside 0..1 are limited by the slots the same way.
    setFromHost (*processor, ParameterIndex::bypass, 0.0f);
    setFromHost (*processor, ParameterIndex::presence, -4.0f);
    setFromHost (*processor, ParameterIndex::input, 1e30f);
    EXPECT_EQ (valueOf (*processor, ParameterIndex::presence), 0.0);
    // 1e30 is limited to 1 normalised, the top of Input's 0 to 2 range.
    EXPECT_EQ (valueOf (*processor, ParameterIndex::input), 2.0);

    for (unsigned b = 0; b < 20; ++b)
    {
        const auto out = runMono (*processor, noise (512, 20 + b, 1.0f));

        for (int j = 0; j < 512; ++j)
            ASSERT_TRUE (std::isfinite (out.getSample (0, j))) << b << " " << j;
    }
}

// A Quality change takes effect in two steps: the first block switches the oversampling factor and
// queues the circuits' preparation, and the second block runs that preparation.
TEST (ProcessorState, RestoredQualityReachesTheEngineInTwoBlocks)
{
    auto processor = makeProcessor (1, 2, 48000.0);
    const auto input = noise (64, 9);
    runMono (*processor, input);
    runMono (*processor, input);
    // Quality 0 means 2x, so the circuits run at 2 * 48000 = 96000.
    ASSERT_EQ (processor->getCircuit (0).sampleRate, 96000.0);

    restore (*processor, settingsBlob ("Quality=\"1\""));
    EXPECT_EQ (valueOf (*processor, ParameterIndex::quality), 1.0);
    // The parameter has changed but no block has run, so the audio side still has the old factor.
    EXPECT_EQ (processor->getOversampler (0).factor, 2);

    runMono (*processor, input);
    EXPECT_EQ (processor->getOversampler (0).factor, 4);
    EXPECT_EQ (processor->getCircuit (0).sampleRate, 96000.0);

    runMono (*processor, input);
    // The circuits have now caught up with the factor: 4 * 48000 = 192000.
    EXPECT_EQ (processor->getCircuit (0).sampleRate, 192000.0);
}

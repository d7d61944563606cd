/*
 * Supplies the createPluginFilter factory with a processor whose output is easy to predict. The
 * processor's constructor and destructor keep liveStubProcessors equal to the number of objects in
 * existence, and the factory consumes failNextProcessorCreation to throw instead of building one.
 */
#include "StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <new>

namespace aaxtest
{
std::atomic<bool> failNextProcessorCreation{false};
std::atomic<int> liveStubProcessors{0};

namespace
{
// Writes twice the first input channel into every output channel.
class StubProcessor : public juce::AudioProcessor
{
public:
    StubProcessor() { ++liveStubProcessors; }
    ~StubProcessor() override { --liveStubProcessors; }

    const juce::String getName() const override { return "stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto numSamples = buffer.getNumSamples();

        // Counts down so that channel 0, the source, is overwritten last. With 0.5 in channel 0 of
        // two, both end at 1.0; counting up would give channel 1 a value of 2.0. With no channels
        // the body never runs.
        for (int channel = buffer.getNumChannels(); --channel >= 0;)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel),
                                                   buffer.getReadPointer (0), 2.0f, numSamples);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace
} // namespace aaxtest

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Reads and clears the flag in one atomic step, so one setting fails one creation. Throwing
    // before the construction leaves the live count unchanged.
    if (aaxtest::failNextProcessorCreation.exchange (false))
        throw std::bad_alloc();

    return new aaxtest::StubProcessor();
}

#pragma once

#include "engine/CircuitChannel.h"
#include "engine/Oversampler.h"
#include "plugin/DoubleSampleBuffer.h"
#include "plugin/EditorRefresh.h"
#include "plugin/FloatingPointMode.h"
#include "plugin/ParameterTable.h"
#include "plugin/TaskQueue.h"
#include "vuzara/params/AutomatableParameter.h"
#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ParamObserver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The object the host talks to: nine parameters with their automation slots, two oversamplers
// and two circuit channels (only the first pair carries audio, the second follows every change),
// and the task queue through which every change reaches the audio thread.
class RozAudioProcessor : public juce::AudioProcessor, public vuzara::ParamObserver
{
public:
    RozAudioProcessor();
    ~RozAudioProcessor() override;

    // The parameter with this index (see ParameterTable.h), or null outside 0..8.
    vuzara::InternalParameter* getInternalParameter (int index) const;

    // Tells the framework's listeners (the wrappers, hence the host) that slot `index` changed.
    void sendParameterToHost (int index, float value);

    //==============================================================================
    // vuzara::ParamObserver: called on whichever thread changed the parameter.
    void parameterChanged (vuzara::InternalParameter* parameter) override;
    void updateFromParameter (vuzara::InternalParameter* parameter) override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Audio thread: the start of every block, and the bodies of the two kinds of task.
    void drainTasks();
    void checkSampleRate();
    void applyParameterChange (vuzara::InternalParameter* parameter);
    void prepareCircuits (double factor);

    //==============================================================================
    // Read-only views of the engine state, for tests and benchmarks (audio thread only).
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    double getOversamplingFactor() const noexcept { return oversamplingFactor; }
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    double getInputGain() const noexcept { return inputGain; }
    bool isBypassed() const noexcept { return bypassed; }
    bool isReconfigurePending() const noexcept { return reconfigurePending; }
    const Oversampler& getOversampler (int index) const { return oversamplers[(size_t)index]; }
    const CircuitChannel& getCircuit (int index) const { return circuits[(size_t)index]; }
    size_t getNumQueuedTasks() const { return tasks->sizeApprox(); }
    bool isEditorRefreshPending() const noexcept { return editorRefresh->isPending(); }

    static constexpr int automationLinkTag = 0x91021;

    // The processor that createPluginFilter last made on the calling thread, handed over once
    // (null after that): how a host layer in front of a framework wrapper finds the processor
    // that the wrapper it just created holds.
    static RozAudioProcessor* takeCreatedOnThisThread() noexcept;

private:
    // One piece of the block, at most maxBlockSize samples from `start`: the first input channel
    // times the input gain, up through the first oversampler, through the first circuit and down
    // again, as floats into every output channel. A piece with a non-finite input sample comes
    // out silent without reaching the engine; one with an output sample that is not finite or
    // above 1e4 in magnitude comes out silent and restarts the engine.
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int numOutputs);
    // Both oversamplers cleared and both circuits restarted in place as new ones with their
    // present controls and preparation, allocating nothing: what follows a piece whose output went
    // wrong.
    void restartEngine();
    void refreshEditor();

    // Building the oversamplers switches the thread to flush denormals to zero; the host's thread
    // gets its own mode back when the construction ends. Declared first: built before them.
    floatingPointMode::Keeper constructingThreadMode;

    int maxBlockSize = 8192;
    bool reconfigurePending = false;
    bool bypassed = false;
    double oversamplingFactor = 2.0;
    double sampleRate = 44100.0;
    double inputGain = 1.0;
    std::unique_ptr<DoubleSampleBuffer> inputBuffer;
    std::unique_ptr<DoubleSampleBuffer> oversampledBuffer;
    std::unique_ptr<DoubleSampleBuffer> outputBuffer;
    std::array<Oversampler, 2> oversamplers;
    std::array<CircuitChannel, 2> circuits;
    std::vector<std::unique_ptr<vuzara::InternalParameter>> parameters;
    std::vector<vuzara::AutomatableParameter*> automationSlots; // owned by the base's parameter list
    std::unique_ptr<TaskQueue> tasks;
    // One apply task at most waits for each parameter: it reads the latest value when it runs,
    // so further changes before it runs need no task of their own.
    std::array<std::atomic<bool>, ParameterIndex::count> applyPending{};
    std::unique_ptr<EditorRefresh> editorRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RozAudioProcessor)
};

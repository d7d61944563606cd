#pragma once

#include "plugin/aax/AaxInterfaces.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The AAX side of the plug-in: the effect-parameters object that owns one processor, the GUI
// object, and the native audio routine that a component registers.
namespace AAXClasses
{
// Fields of the algorithm context that the host fills for each instance, in field order
// (audio in 0, audio out 1, buffer length 2, bypass port 3, instance pointer 4).
struct JUCEAlgorithmContext
{
    const float* const* inputChannels;
    float* const* outputChannels;
    const std::int32_t* bufferLength;
    const std::int32_t* bypass;
    class JuceAAX_Processor* const* instance;
};

enum JUCEAlgorithmFieldIndex : AAX_CFieldIndex
{
    inputChannelsField = 0,
    outputChannelsField = 1,
    bufferLengthField = 2,
    bypassField = 3,
    instanceField = 4,
};

class JuceAAX_Processor : public AAX_IEffectParameters
{
public:
    // Creates the processor through createPluginFilter; throws what its construction throws.
    JuceAAX_Processor();
    ~JuceAAX_Processor() override;

    // The effect-parameters creator: a new instance, or none when the processor cannot be made
    // (memory exhaustion above all). No failure leaves this routine.
    static AAX_IEffectParameters* Create();

    // Set-up for a channel configuration, a rate and the longest block the host will send.
    void prepare (int numInputs, int numOutputs, double sampleRate, int maximumBlockLength);
    // One block; the host's buffers are copied in and out. Blocks longer than the prepared
    // length, or before prepare, leave the outputs silent.
    void process (const float* const* inputs, float* const* outputs, int numSamples, bool bypassed);

    juce::AudioProcessor& getPluginInstance() { return *pluginInstance; }

    // Instances alive in this module, for the host's unload question.
    static int getNumLiveInstances() { return liveInstances.load(); }

private:
    juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    std::unique_ptr<juce::AudioProcessor> pluginInstance;
    juce::AudioBuffer<float> channelBuffer;
    juce::MidiBuffer noMidi;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    int preparedBlockLength = 0;

    static std::atomic<int> liveInstances;

    JUCE_DECLARE_NON_COPYABLE (JuceAAX_Processor)
};

// The host attaches its view to this object; the editor itself is the processor's.
class JuceAAX_GUI : public AAX_IEffectGUI
{
public:
    // The effect-GUI creator: a new GUI object, or none on memory exhaustion.
    static AAX_IEffectGUI* Create();
};

// The native audio routine: runs every instance context in [instancesBegin, instancesEnd).
void algorithmProcessFunction (void* const* instancesBegin, const void* instancesEnd);
} // namespace AAXClasses

#include "plugin/aax/AaxClasses.h"

#include <new>

namespace AAXClasses
{
std::atomic<int> JuceAAX_Processor::liveInstances{0};

static std::unique_ptr<juce::AudioProcessor> createProcessorForAax()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor;

    try
    {
        processor.reset (::createPluginFilter());
    }
    catch (...)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        throw;
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

JuceAAX_Processor::JuceAAX_Processor()
    : pluginInstance (createProcessorForAax())
{
    if (pluginInstance == nullptr)
        throw std::bad_alloc();

    ++liveInstances;
}

JuceAAX_Processor::~JuceAAX_Processor()
{
    if (pluginInstance != nullptr)
        pluginInstance->releaseResources();

    pluginInstance.reset();
    --liveInstances;
}

AAX_IEffectParameters* JuceAAX_Processor::Create()
{
    try
    {
        return new JuceAAX_Processor();
    }
    catch (...)
    {
        // Out of memory while the processor allocates: the host gets no processor.
        return nullptr;
    }
}

void JuceAAX_Processor::prepare (int numInputs, int numOutputs, double sampleRate, int maximumBlockLength)
{
    numInputChannels = numInputs;
    numOutputChannels = numOutputs;
    preparedBlockLength = maximumBlockLength;
    channelBuffer.setSize (juce::jmax (numInputs, numOutputs), maximumBlockLength);
    pluginInstance->setPlayConfigDetails (numInputs, numOutputs, sampleRate, maximumBlockLength);
    pluginInstance->prepareToPlay (sampleRate, maximumBlockLength);
}

void JuceAAX_Processor::process (const float* const* inputs, float* const* outputs, int numSamples,
                                 bool bypassed)
{
    if (numSamples <= 0)
        return;

    if (numSamples > preparedBlockLength)
    {
        for (int channel = 0; channel < numOutputChannels; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

        return;
    }

    juce::AudioBuffer<float> block (channelBuffer.getArrayOfWritePointers(), channelBuffer.getNumChannels(),
                                    numSamples);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        if (channel < numInputChannels)
            block.copyFrom (channel, 0, inputs[channel], numSamples);
        else
            block.clear (channel, 0, numSamples);
    }

    {
        const juce::ScopedLock lock (pluginInstance->getCallbackLock());

        if (bypassed)
            pluginInstance->processBlockBypassed (block, noMidi);
        else
            pluginInstance->processBlock (block, noMidi);
    }

    for (int channel = 0; channel < numOutputChannels; ++channel)
        juce::FloatVectorOperations::copy (outputs[channel], block.getReadPointer (channel), numSamples);
}

AAX_IEffectGUI* JuceAAX_GUI::Create()
{
    return new (std::nothrow) JuceAAX_GUI();
}

void algorithmProcessFunction (void* const* instancesBegin, const void* instancesEnd)
{
    for (auto* walk = instancesBegin; walk < static_cast<void* const*> (instancesEnd); ++walk)
    {
        const auto& context = *static_cast<const JUCEAlgorithmContext*> (*walk);

        if (context.instance == nullptr || *context.instance == nullptr)
            continue;

        const int numSamples = context.bufferLength != nullptr ? int (*context.bufferLength) : 0;
        const bool bypassed = context.bypass != nullptr && *context.bypass != 0;
        (*context.instance)->process (context.inputChannels, context.outputChannels, numSamples, bypassed);
    }
}
} // namespace AAXClasses

/*
 * Drives a RozAudioProcessor the way a host would, for the plug-in tests: it makes a configured
 * processor, sets parameters through the automation slots and passes blocks of seeded noise
 * through it. runMono() goes through runBlock(), which owns the buffer handling and returns the
 * processed copy. No state is kept between calls except in the processor itself, so the order of
 * blocks and parameter changes is up to the test.
 */
#pragma once

#include "plugin/RozAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <random>
#include <vector>

namespace rozTest
{
// The same seed gives the same samples within one build, so a failing block can be repeated.
// Samples lie in -level..level.
inline std::vector<float> noise (int numSamples, unsigned seed, float level = 0.5f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    std::vector<float> samples ((size_t)numSamples);

    for (auto& s : samples)
        s = uniform (generator);

    return samples;
}

// A processor at a host configuration, ready for blocks.
inline std::unique_ptr<RozAudioProcessor> makeProcessor (int ins = 2, int outs = 2, double rate = 44100.0)
{
    auto processor = std::make_unique<RozAudioProcessor>();
    processor->setPlayConfigDetails (ins, outs, rate, 512);
    return processor;
}

// Runs one block whose every input channel c holds inputs[c]; returns the buffer.
inline juce::AudioBuffer<float> runBlock (RozAudioProcessor& processor,
                                          const std::vector<std::vector<float>>& inputs, int numChannels)
{
    // The first input sets the block length. The others must be at least as long, since n samples
    // are copied from each.
    const int n = inputs.empty() ? 0 : (int)inputs[0].size();
    juce::AudioBuffer<float> buffer (numChannels, n);
    // A new AudioBuffer is uninitialised; clearing it makes channels without an input silent.
    buffer.clear();

    for (int c = 0; c < (int)inputs.size() && c < numChannels; ++c)
        buffer.copyFrom (c, 0, inputs[(size_t)c].data(), n);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

inline juce::AudioBuffer<float> runMono (RozAudioProcessor& processor, const std::vector<float>& input,
                                         int numChannels = 2)
{
    return runBlock (processor, {input}, numChannels);
}

// The host's way of setting a parameter: through its automation slot.
inline void setFromHost (RozAudioProcessor& processor, int index, float normalised)
{
    // The index must be that of an existing slot, as the element is used without a check.
    processor.getParameters()[index]->setValue (normalised);
}

inline std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int c)
{
    return std::vector<float> (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
}
} // namespace rozTest

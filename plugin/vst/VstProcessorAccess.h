#pragma once

// The few things the VST 2.4 layer does to the processor itself, past JUCE's wrapper. Kept apart
// from the layer's own file, which sees the plug-in interface's headers and no JUCE.
namespace rozVst
{
struct Processor; // the RozAudioProcessor inside one JUCE wrapper

// The processor that the JUCE wrapper just created on this thread holds, or null.
Processor* takeProcessorCreatedOnThisThread() noexcept;

// A host's value for parameter `index` goes to its automation slot as the editor's changes do:
// limited to 0..1 (not a number is ignored); the slot then tells the host of the parameter's new
// normalised value, once, when it changed. An index outside the parameters changes nothing.
void setParameterFromHost (Processor& processor, int index, float value);

// The host's bypass switches the Bypass parameter.
void setBypassFromHost (Processor& processor, bool bypass);

// The output channels of the processor's layout, the ones JUCE's wrapper has it write.
int numProcessedOutputs (const Processor& processor) noexcept;
} // namespace rozVst

/*
 * Turns the opaque handles back into the processor they stand for, so that a caller without JUCE's
 * headers can reach its parameters and its output count.
 */
#include "plugin/vst/VstProcessorAccess.h"

#include "plugin/ParameterTable.h"
#include "plugin/RozAudioProcessor.h"

namespace rozVst
{
// Processor is never defined: a handle is the RozAudioProcessor's address, cast back here.
Processor* takeProcessorCreatedOnThisThread() noexcept
{
    return reinterpret_cast<Processor*> (RozAudioProcessor::takeCreatedOnThisThread());
}

void setParameterFromHost (Processor& handle, int index, float value)
{
    const auto& slots = reinterpret_cast<RozAudioProcessor&> (handle).getParameters();

    if (index >= 0 && index < slots.size())
        slots[index]->setValue (value);
}

void setBypassFromHost (Processor& processor, bool bypass)
{
    // The slot takes a normalised value, so on is 1 and off is 0.
    setParameterFromHost (processor, ParameterIndex::bypass, bypass ? 1.0f : 0.0f);
}

int numProcessedOutputs (const Processor& handle) noexcept
{
    return reinterpret_cast<const RozAudioProcessor&> (handle).getTotalNumOutputChannels();
}
} // namespace rozVst

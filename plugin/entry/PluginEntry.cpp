// The plug-in's two factories: the processor, which the framework's wrappers and the AAX layer
// create through createPluginFilter, and the processor's window. They sit above the processor's
// and the editor's libraries (in roz_plugin_core), so that the processor's library does not depend
// on the editor's, which depends on it.

#include "editor/RozAudioProcessorEditor.h"
#include "plugin/RozAudioProcessor.h"

#include <utility>

juce::AudioProcessorEditor* RozAudioProcessor::createEditor()
{
    return new RozAudioProcessorEditor (*this);
}

namespace
{
// The processor that the factory made last on this thread, until the VST 2.4 layer takes it.
thread_local RozAudioProcessor* createdOnThisThread = nullptr;
} // namespace

RozAudioProcessor* RozAudioProcessor::takeCreatedOnThisThread() noexcept
{
    return std::exchange (createdOnThisThread, nullptr);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new RozAudioProcessor();
    createdOnThisThread = processor;
    return processor;
}

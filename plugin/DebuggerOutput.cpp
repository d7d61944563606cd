/*
 * Passes each message to JUCE's debugger output on Windows, then to the one current listener.
 */
#include "plugin/DebuggerOutput.h"

#include <atomic>

namespace RozDebugger
{
namespace
{
std::atomic<Listener> listener{nullptr};
} // namespace

void write (const juce::String& message)
{
#if JUCE_WINDOWS
    juce::Logger::outputDebugString (message);
#endif

    // Loaded once, so a concurrent setListener (nullptr) cannot null the pointer between test and
    // call.
    if (const auto heard = listener.load())
        heard (message);
}

void setListener (Listener newListener) noexcept
{
    listener.store (newListener);
}
} // namespace RozDebugger

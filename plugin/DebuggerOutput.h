#pragma once

#include <juce_core/juce_core.h>

// The plug-in's messages for a developer's debugger. On Windows they go to the debugger output
// (OutputDebugString, through JUCE). Linux has no such channel, and JUCE's stand-in for one writes
// to std::cerr: a host that loads the plug-in with RTLD_DEEPBIND (Audacity does) binds the
// plug-in to the C++ library's own std::cerr, which is never constructed when the host's program
// holds the copy in use, and the write crashes the host. There the messages go nowhere.
namespace RozDebugger
{
void write (const juce::String& message);

// Every message also goes to the listener, when one is set (tests hear the messages so).
using Listener = void (*) (const juce::String& message);
void setListener (Listener listener) noexcept;
} // namespace RozDebugger

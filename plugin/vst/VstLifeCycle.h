#pragma once

// JUCE's VST 2.4 wrapper keeps state that all its instances share and guards none of it: the
// framework's initialiser count, the wrapper type being created, the message manager and its
// message thread. On Linux a call that makes or deletes an instance or an editor hands the message
// thread to the calling thread (the wrapper's host-driven event loop) and gives it back to the
// wrapper's own thread when no such call and no editor is left. Instances made or closed on
// several threads at once therefore corrupt that state; the layer makes creation, closing and the
// editor calls that make or delete an editor run one at a time. The audio, parameter, chunk and
// idle calls do not wait for it.

#include <mutex>

namespace rozVst
{
using LifeCycleLock = std::unique_lock<std::recursive_mutex>;

// Held for creation and for the calls that make or delete an editor (the editor's rectangle,
// opening, closing). Recursive: a host that answers a callback made meanwhile by calling in again
// on the same thread goes on.
LifeCycleLock lockLifeCycle();

// An editor was made (true) or deleted (false); told under the lock.
void countEditor (bool made);

// Runs `close (context)` under the lock; on Linux, while an editor exists and the calling thread
// is not the message thread, with the message manager's lock taken first (see VstLifeCycle.cpp).
void closeUnderLifeCycleLock (void (*close) (void* context), void* context);

template <typename Close>
void closeUnderLifeCycleLock (Close& close)
{
    closeUnderLifeCycleLock ([] (void* context) { (*static_cast<Close*> (context))(); }, &close);
}
} // namespace rozVst

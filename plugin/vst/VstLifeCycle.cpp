#include "plugin/vst/VstLifeCycle.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace rozVst
{
namespace
{
std::recursive_mutex& lifeCycleMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Editors in existence, of all instances; read and changed under the lock.
int numEditors = 0;
} // namespace

LifeCycleLock lockLifeCycle()
{
    return LifeCycleLock (lifeCycleMutex());
}

void countEditor (bool made)
{
    numEditors += made ? 1 : -1;
}

// On Linux JUCE's close takes the message manager's lock, which the message thread grants by
// running a message. Without an editor the message thread is the wrapper's own, which never waits
// for the life-cycle lock, and the close simply runs under that lock. While an editor exists the
// message thread is the host's GUI thread, which runs messages only in the host's idle calls: a
// close on another thread that waited for it under the life-cycle lock would wait for ever if the
// GUI thread meanwhile came to make or close an instance. So such a close takes the message
// manager's lock first, and the life-cycle lock only if it is free at once: its holder may be a
// creation that is stopping the wrapper's own message thread (started again when the last editor
// went), which cannot stop while it runs this close's lock message. Otherwise both are let go and
// the close tries again. The message manager's lock is held through the close only while an
// editor exists: the wrapper's own message thread, which the last instance's close stops, is then
// stopped already. Elsewhere JUCE's close does not wait for the message thread.
void closeUnderLifeCycleLock (void (*close) (void*), void* context)
{
#if JUCE_LINUX || JUCE_BSD
    constexpr bool closeWaitsForTheMessageThread = true;
#else
    constexpr bool closeWaitsForTheMessageThread = false;
#endif

    for (;;)
    {
        {
            const auto lock = lockLifeCycle();

            if (!closeWaitsForTheMessageThread || numEditors == 0 ||
                juce::MessageManager::existsAndIsCurrentThread())
            {
                close (context);
                return;
            }
        }

        {
            // The instance being closed keeps the message manager alive.
            const juce::MessageManagerLock messageManager;
            LifeCycleLock lock (lifeCycleMutex(), std::try_to_lock);

            if (lock.owns_lock() && numEditors > 0)
            {
                close (context);
                return;
            }
        }

        std::this_thread::yield();
    }
}
} // namespace rozVst

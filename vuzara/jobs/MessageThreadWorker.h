#pragma once

#include "vuzara/jobs/MessageThreadAssignment.h"

#include <concurrentqueue/concurrentqueue.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vuzara
{
// The one message-thread worker: it runs functions on the message thread after a delay. Any
// thread hands in assignments; each tick of its timer runs those that are due (the current time
// later than created + delay, in whole milliseconds), drops those whose target is null and
// carries the rest to the next tick, in the reverse of the order in which it took them out. When
// nothing is left, the timer stops itself; a new assignment starts it again. A tick that finds
// the lock held by another thread is skipped, so the message thread never waits for it.
//
// Every assignment handed in is deleted exactly once: after it has run, when it is dropped
// (null target, cancelled), or with the worker, unrun. The worker is deleted at the latest by
// the framework's shutdown (juce::DeletedAtShutdown); destroy it on the message thread, and
// never from inside one of its own functions.
class MessageThreadWorker : public juce::DeletedAtShutdown, public juce::Timer
{
public:
    static constexpr int tickMilliseconds = 10;

    // The worker, made on first use; from any thread while the message manager exists.
    static MessageThreadWorker& getInstance();

    // Runs function on the message thread on the first tick more than delayMilliseconds after
    // now, unless target is null or cancelled by then; from any thread. A function that is
    // empty is skipped when due.
    static void callAfterDelay (void* target, Job function, int delayMilliseconds);

    // Hands in an assignment (with its own created time and delay) and makes sure the timer
    // runs; from any thread.
    void post (std::unique_ptr<MessageThreadAssignment> assignment);

    // Drops every assignment for target that has not run yet: those in the queue are deleted
    // unrun; those that a running tick is carrying get a null target and are dropped on the next
    // tick. Waits for the lock; a tick that comes meanwhile is skipped.
    void cancel (void* target);

    // The lock that every tick tries to enter without waiting; cancel holds it too.
    juce::CriticalSection& getLock() { return lock; }

    void timerCallback() override;

    // Stops the timer and clears the instance; the assignments still held are deleted unrun.
    ~MessageThreadWorker() override;

private:
    MessageThreadWorker() = default;

    // On the message thread: starts the timer when it is not running.
    void startTimerIfStopped();

    // The queue of assignments; whatever is left in it is deleted with it, unrun.
    struct AssignmentQueue
    {
        ~AssignmentQueue();
        moodycamel::ConcurrentQueue<MessageThreadAssignment*> items;
    };

    AssignmentQueue queue;
    juce::CriticalSection lock;
    juce::OwnedArray<MessageThreadAssignment> pending;

    // A start of the timer has been asked of the message thread and not yet done.
    std::atomic<bool> timerStartRequested{false};

    static std::atomic<MessageThreadWorker*> instance;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadWorker)
};
} // namespace vuzara

#include "vuzara/jobs/MessageThreadWorker.h"

#include <vector>

namespace vuzara
{
namespace
{
juce::SpinLock creationLock;
} // namespace

std::atomic<MessageThreadWorker*> MessageThreadWorker::instance{nullptr};

MessageThreadWorker& MessageThreadWorker::getInstance()
{
    if (auto* existing = instance.load())
        return *existing;

    const juce::SpinLock::ScopedLockType hold (creationLock);
    if (auto* existing = instance.load())
        return *existing;
    auto* created = new MessageThreadWorker();
    instance.store (created);
    return *created;
}

void MessageThreadWorker::callAfterDelay (void* target, Job function, int delayMilliseconds)
{
    auto assignment = std::make_unique<MessageThreadAssignment>();
    assignment->target = target;
    assignment->function = std::move (function);
    assignment->created = juce::Time::getCurrentTime();
    assignment->delay = juce::RelativeTime::milliseconds (delayMilliseconds);
    getInstance().post (std::move (assignment));
}

void MessageThreadWorker::post (std::unique_ptr<MessageThreadAssignment> assignment)
{
    if (assignment == nullptr || !queue.items.enqueue (assignment.get()))
        return; // not queued: deleted here, unrun
    assignment.release();

    // The timer is only ever started and stopped on the message thread, where a tick that
    // stops it cannot overlap the start; other threads ask the message thread to start it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        startTimerIfStopped();
    }
    else if (!timerStartRequested.exchange (true))
    {
        // Without a message manager nothing can be asked; the next post asks again.
        const bool asked = juce::MessageManager::callAsync (
            []
            {
                if (auto* worker = instance.load())
                {
                    worker->timerStartRequested.store (false);
                    worker->startTimerIfStopped();
                }
            });
        if (!asked)
            timerStartRequested.store (false);
    }
}

void MessageThreadWorker::startTimerIfStopped()
{
    if (!isTimerRunning())
        startTimer (tickMilliseconds);
}

void MessageThreadWorker::cancel (void* target)
{
    const juce::ScopedLock hold (lock);

    for (auto* carried : pending)
        if (carried->target == target)
            carried->target = nullptr;

    std::vector<std::unique_ptr<MessageThreadAssignment>> kept;
    MessageThreadAssignment* taken = nullptr;
    while (queue.items.try_dequeue (taken))
    {
        std::unique_ptr<MessageThreadAssignment> assignment (taken);
        if (assignment->target != target)
            kept.push_back (std::move (assignment));
    }
    for (auto& assignment : kept)
        if (queue.items.enqueue (assignment.get()))
            assignment.release();
}

void MessageThreadWorker::timerCallback()
{
    const juce::ScopedTryLock tryHold (lock);
    if (!tryHold.isLocked())
        return; // held elsewhere: everything waits for the next tick

    MessageThreadAssignment* taken = nullptr;
    while (queue.items.try_dequeue (taken))
    {
        std::unique_ptr<MessageThreadAssignment> assignment (taken);
        if (assignment->target == nullptr)
            continue; // dropped: deleted unrun

        const juce::Time due = assignment->created + assignment->delay;
        if (juce::Time::getCurrentTime() > due)
        {
            if (assignment->function && assignment->target != nullptr)
                assignment->function();
        }
        else
        {
            pending.add (assignment.release());
        }
    }

    // Carried to the next tick, the last taken out going back first.
    for (int i = pending.size(); --i >= 0;)
        if (queue.items.enqueue (pending.getUnchecked (i)))
            pending.removeAndReturn (i);

    if (queue.items.size_approx() == 0)
        stopTimer();
}

MessageThreadWorker::~MessageThreadWorker()
{
    stopTimer();
    MessageThreadWorker* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

MessageThreadWorker::AssignmentQueue::~AssignmentQueue()
{
    MessageThreadAssignment* left = nullptr;
    while (items.try_dequeue (left))
        delete left;
}
} // namespace vuzara

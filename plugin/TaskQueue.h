#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <cstddef>
#include <functional>

// Work for the audio thread: callables with no arguments and no result, holding their captures
// by copy. Any number of threads may push, one thread (the audio thread) pops; both sides are
// lock-free. Tasks pushed by one thread run in the order that thread pushed them.
class TaskQueue
{
public:
    using Task = std::function<void()>;

    // Room for this many tasks at first; the queue grows (on the pushing thread) when full.
    explicit TaskQueue (size_t initialCapacity = 15)
        : queue (initialCapacity)
    {
    }

    void push (Task task) { queue.enqueue (std::move (task)); }

    bool tryPop (Task& task) { return queue.try_dequeue (task); }

    // Runs at most the tasks queued when it begins, so that a producer that never pauses cannot
    // hold the consumer here; returns how many ran. A task pushed while the drain runs waits for
    // the next one.
    int drain()
    {
        auto left = queue.size_approx();
        int count = 0;
        Task task;

        while (left > 0 && queue.try_dequeue (task))
        {
            task();
            task = nullptr;
            ++count;
            --left;
        }

        return count;
    }

    // Exact only while no other thread pushes or pops.
    size_t sizeApprox() const { return queue.size_approx(); }

private:
    moodycamel::ConcurrentQueue<Task> queue;
};

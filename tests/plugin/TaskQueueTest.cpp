/*
 * Checks the queue through push, drain and sizeApprox, first with four threads pushing while the
 * test thread drains, then on one thread for destruction and for how far a single drain goes.
 * Tasks leave their traces in captured locals, which the tests compare once the draining is over.
 */
#include "plugin/TaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

TEST (TaskQueue, TasksFromSeveralThreadsAllRunInEachThreadsOrder)
{
    constexpr int numProducers = 4;
    constexpr int tasksPerProducer = 2000; // far beyond the initial room for 15
    TaskQueue queue;

    // Written only by the consuming thread, inside the tasks.
    std::vector<int> lastSeen (numProducers, -1);
    int outOfOrder = 0;
    int ran = 0;

    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;

    for (int p = 0; p < numProducers; ++p)
        producers.emplace_back (
            [&, p]
            {
                for (int i = 0; i < tasksPerProducer; ++i)
                    queue.push (
                        [&, p, i]
                        {
                            // Each producer pushes 0, 1, 2 and so on, so a repeated index counts
                            // as out of order too; the -1 start lets task 0 pass.
                            if (i <= lastSeen[(size_t)p])
                                ++outOfOrder;

                            lastSeen[(size_t)p] = i;
                            ++ran;
                        });

                ++producersDone;
            });

    while (producersDone.load() < numProducers)
        queue.drain();

    for (auto& t : producers)
        t.join();

    // Tasks pushed after the loop's last drain began may still be waiting; without this call ran
    // could fall short.
    queue.drain();

    EXPECT_EQ (ran, numProducers * tasksPerProducer);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (queue.sizeApprox(), 0u);
}

TEST (TaskQueue, DestroyingTheQueueRunsNothing)
{
    int ran = 0;
    {
        TaskQueue queue;
        queue.push ([&ran] { ++ran; });
        queue.push ([&ran] { ++ran; });
        EXPECT_EQ (queue.sizeApprox(), 2u);
    }
    EXPECT_EQ (ran, 0);
}

TEST (TaskQueue, ADrainRunsOnlyWhatWasQueuedWhenItBegan)
{
    TaskQueue queue;
    int ran = 0;

    // A task that queues itself again stands for a producer that never pauses.
    std::function<void()> requeue = [&]
    {
        ++ran;
        queue.push (requeue);
    };

    queue.push (requeue);
    queue.push ([&ran] { ++ran; });

    // Runs both tasks and leaves the requeued one, which each later drain runs once: 2 + 1 + 1 =
    // 4.
    EXPECT_EQ (queue.drain(), 2);
    EXPECT_EQ (queue.drain(), 1);
    EXPECT_EQ (queue.drain(), 1);
    EXPECT_EQ (ran, 4);
}

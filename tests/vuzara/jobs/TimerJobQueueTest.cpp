#include "vuzara/jobs/TimerJobQueue.h"

#include "JobsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using jobstest::MessageLoopTest;
using vuzara::TimerJobQueue;

using TimerJobQueueTest = MessageLoopTest;

// Four threads queue 250 jobs each while the message loop runs: every job runs, once, on the
// message thread. Jobs still queued when the queue is destroyed are destroyed unrun.
TEST_F (TimerJobQueueTest, DrainsJobsFromSeveralThreads)
{
    auto queue = std::make_unique<TimerJobQueue> (1);
    int runs = 0; // touched only on the message thread
    bool offMessageThread = false;

    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back (
            [&]
            {
                for (int i = 0; i < 250; ++i)
                    queue->addJob (
                        [&]
                        {
                            ++runs;
                            offMessageThread =
                                offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
                        });
            });

    EXPECT_TRUE (jobstest::runMessageLoopUntil ([&] { return runs == 1000; }));
    for (auto& producer : producers)
        producer.join();
    EXPECT_TRUE (jobstest::runMessageLoopUntil ([&] { return runs == 1000; }));
    EXPECT_FALSE (offMessageThread);
    EXPECT_FALSE (queue->addJob ({}));

    const auto marker = jobstest::makeMarker();
    bool lateRun = false;
    ASSERT_TRUE (queue->addJob ([&lateRun, marker] { lateRun = true; }));
    queue.reset();
    EXPECT_FALSE (lateRun);
    EXPECT_TRUE (jobstest::released (marker));
    EXPECT_EQ (runs, 1000);
}

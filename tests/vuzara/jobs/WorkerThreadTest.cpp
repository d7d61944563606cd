#include "vuzara/jobs/WorkerThread.h"

#include "JobsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using jobstest::timeoutMilliseconds;
using vuzara::WorkerThread;

namespace
{
// The scheduler's state letter of the thread tid of this process ('S' while it sleeps), read
// from /proc; the letter follows the thread's name, which is in parentheses and may hold spaces.
char threadState (long tid)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (tid) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto nameEnd = line.rfind (')');
    return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? '?' : line[nameEnd + 2];
}
} // namespace

// Jobs run in the order queued, on the worker's thread; the idle flag is set once the queue has
// been emptied. An empty job is refused.
TEST (WorkerThread, RunsQueuedJobsInOrderThenIdles)
{
    std::vector<int> order;
    bool onWorkerThread = true;
    {
        WorkerThread worker;
        juce::WaitableEvent lastDone;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (worker.addJob (
                [&, i]
                {
                    order.push_back (i);
                    onWorkerThread = onWorkerThread && juce::Thread::getCurrentThread() == &worker;
                }));
        ASSERT_TRUE (worker.addJob ([&] { lastDone.signal(); }));
        EXPECT_FALSE (worker.addJob ({}));

        ASSERT_TRUE (lastDone.wait (timeoutMilliseconds));
        // Each emptying of the queue signals; the flag is set with the last of them.
        while (!worker.isIdle())
            ASSERT_TRUE (worker.waitForIdle (timeoutMilliseconds));
    }

    ASSERT_EQ (order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (order[(size_t)i], i);
    EXPECT_TRUE (onWorkerThread);
}

// Told to exit while a job runs and three more wait: the three never run, the thread signals
// idle and ends, and the waiting jobs are destroyed with the worker.
TEST (WorkerThread, ToldToExitWithJobsQueuedRunsNone)
{
    juce::WaitableEvent started, release;
    std::atomic<int> laterRuns{0};
    const auto marker = jobstest::makeMarker();
    {
        WorkerThread worker;
        ASSERT_TRUE (worker.addJob (
            [&]
            {
                started.signal();
                release.wait (timeoutMilliseconds);
            }));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (worker.addJob ([&laterRuns, marker] { ++laterRuns; }));
        ASSERT_TRUE (started.wait (timeoutMilliseconds));
        EXPECT_FALSE (worker.isIdle());

        worker.signalThreadShouldExit();
        release.signal();

        EXPECT_TRUE (worker.waitForIdle (timeoutMilliseconds));
        EXPECT_TRUE (worker.isIdle());
        EXPECT_TRUE (worker.waitForThreadToExit (timeoutMilliseconds));
        EXPECT_EQ (laterRuns.load(), 0);
    }
    EXPECT_EQ (laterRuns.load(), 0);
    EXPECT_TRUE (jobstest::released (marker));
}

// Told to exit while it waits for work, the thread signals idle once more and ends.
TEST (WorkerThread, ToldToExitWhileWaitingSignalsIdle)
{
    WorkerThread worker;
    std::atomic<long> tid{0};
    ASSERT_TRUE (worker.addJob ([&] { tid = syscall (SYS_gettid); }));
    // One wake-up, one pass: this takes its signal, so a later one comes only from the exit.
    ASSERT_TRUE (worker.waitForIdle (timeoutMilliseconds));

    // After that pass the thread's next sleep is its wait for work; asked to exit before it gets
    // there, it would leave without a signal.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
    while (threadState (tid) != 'S' && juce::Time::getMillisecondCounter() < end)
        juce::Thread::yield();
    ASSERT_EQ (threadState (tid), 'S');

    worker.signalThreadShouldExit();
    worker.notify();
    EXPECT_TRUE (worker.waitForIdle (timeoutMilliseconds));
    EXPECT_TRUE (worker.waitForThreadToExit (timeoutMilliseconds));
}

// Destroying the worker while a job runs: the destructor's exit request reaches the job, which
// then finishes; the job queued behind it never starts.
TEST (WorkerThread, DestroyedWhileAJobRunsLetsItFinish)
{
    juce::WaitableEvent started;
    std::atomic<bool> sawExitRequest{false}, finished{false};
    std::atomic<int> laterRuns{0};

    auto worker = std::make_unique<WorkerThread>();
    ASSERT_TRUE (worker->addJob (
        [&]
        {
            started.signal();
            // The destructor asks the thread to exit, then wakes it: each wake-up ends this
            // wait, the short period only bounds a wake-up that an earlier one used up.
            auto* self = juce::Thread::getCurrentThread();
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
            while (!self->threadShouldExit() && juce::Time::getMillisecondCounter() < end)
                self->wait (100);
            sawExitRequest = self->threadShouldExit();
            finished = true;
        }));
    ASSERT_TRUE (worker->addJob ([&] { ++laterRuns; }));
    ASSERT_TRUE (started.wait (timeoutMilliseconds));

    worker.reset();

    EXPECT_TRUE (sawExitRequest.load());
    EXPECT_TRUE (finished.load());
    EXPECT_EQ (laterRuns.load(), 0);
}

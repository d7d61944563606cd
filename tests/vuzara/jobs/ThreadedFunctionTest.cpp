#include "vuzara/jobs/ThreadedFunction.h"

#include "JobsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using jobstest::timeoutMilliseconds;
using vuzara::ThreadedFunction;

// In a thread pool, with and without a function: the job finishes either way; done is set
// only when a function ran, and it ran on a pool thread.
TEST (ThreadedFunction, RunsOnceInAThreadPool)
{
    for (const bool withFunction : {true, false})
    {
        std::atomic<int> runs{0};
        std::atomic<bool> onPoolThread{false};
        const auto testThread = juce::Thread::getCurrentThreadId();
        ThreadedFunction job (withFunction ? vuzara::Job (
                                                 [&]
                                                 {
                                                     ++runs;
                                                     onPoolThread =
                                                         juce::Thread::getCurrentThreadId() != testThread;
                                                 })
                                           : vuzara::Job());
        {
            juce::ThreadPool pool (2);
            pool.addJob (&job, false);
            EXPECT_TRUE (pool.waitForJobToFinish (&job, timeoutMilliseconds)) << withFunction;
            EXPECT_FALSE (pool.contains (&job)) << "a finished job leaves the pool";
        }
        EXPECT_EQ (runs.load(), withFunction ? 1 : 0);
        EXPECT_EQ (job.isDone(), withFunction);
        EXPECT_EQ (onPoolThread.load(), withFunction);
    }
}

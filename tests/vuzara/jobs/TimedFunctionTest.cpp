#include "vuzara/jobs/TimedFunction.h"
#include "vuzara/jobs/TimedJobs.h"

#include "JobsTestSupport.h"
#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using jobstest::MessageLoopTest;
using vuzara::TimedFunction;
using vuzara::TimedJobs;

using TimedFunctionTest = MessageLoopTest;

// One-shot, with and without a function, on the message loop: the first tick runs it (or
// skips it), stops the timer and sets done.
TEST_F (TimedFunctionTest, OneShotStopsItsTimerAndSetsDone)
{
    for (const bool withFunction : {true, false})
    {
        int runs = 0;
        TimedFunction function (withFunction ? vuzara::Job ([&] { ++runs; }) : vuzara::Job(), false);
        function.start (1);
        EXPECT_TRUE (function.isTimerRunning());

        EXPECT_TRUE (jobstest::runMessageLoopUntil ([&] { return function.isDone(); })) << withFunction;
        EXPECT_FALSE (function.isTimerRunning()) << withFunction;
        EXPECT_EQ (runs, withFunction ? 1 : 0);
    }
}

// Repeating: each tick runs the function once (an empty one is skipped), the timer keeps
// running and done stays clear; on the message loop it keeps running until stopped.
TEST_F (TimedFunctionTest, RepeatingRunsOnEveryTick)
{
    int runs = 0;
    TimedFunction function ([&] { ++runs; }, true);
    function.start (1);
    for (int tick = 1; tick <= 3; ++tick)
    {
        function.timerCallback();
        EXPECT_EQ (runs, tick);
        EXPECT_TRUE (function.isTimerRunning());
        EXPECT_FALSE (function.isDone());
    }

    EXPECT_TRUE (jobstest::runMessageLoopUntil ([&] { return runs >= 10; }));
    EXPECT_TRUE (function.isTimerRunning());
    EXPECT_FALSE (function.isDone());

    TimedFunction empty ({}, true);
    EXPECT_NO_THROW (empty.timerCallback());
    EXPECT_FALSE (empty.isDone());
}

// The job objects belong to the list: deleted with it, the last first, and nothing is left.
TEST (TimedJobs, DeletesItsJobsLastFirst)
{
    struct Recorded : TimedJobs::OwnedJob
    {
        Recorded (std::vector<int>& log, int n)
            : deletions (log)
            , number (n)
        {
        }
        ~Recorded() override { deletions.push_back (number); }
        std::vector<int>& deletions;
        int number;
    };

    std::vector<int> deletions;
    deletions.reserve (3);
    const long before = testalloc::liveAllocations.load();
    {
        TimedJobs jobs;
        for (int n = 0; n < 3; ++n)
            jobs.addJob (std::make_unique<Recorded> (deletions, n));
        EXPECT_EQ (jobs.getNumJobs(), 3);
        EXPECT_TRUE (deletions.empty());
    }
    EXPECT_EQ (deletions, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ (testalloc::liveAllocations.load(), before);
}

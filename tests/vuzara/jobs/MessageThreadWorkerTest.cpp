#include "vuzara/jobs/MessageThreadWorker.h"

#include "JobsTestSupport.h"
#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using jobstest::MessageLoopTest;
using jobstest::timeoutMilliseconds;
using vuzara::MessageThreadAssignment;
using vuzara::MessageThreadWorker;

namespace
{
int someTarget = 0;
int otherTarget = 0;

std::unique_ptr<MessageThreadAssignment> assignment (vuzara::Job function, juce::Time created,
                                                     void* target = &someTarget)
{
    auto a = std::make_unique<MessageThreadAssignment>();
    a->target = target;
    a->function = std::move (function);
    a->created = created;
    a->delay = juce::RelativeTime::milliseconds (0);
    return a;
}

juce::Time now()
{
    return juce::Time::getCurrentTime();
}

// The ticks below are called by hand, and the message loop is not run, so no tick of the
// worker's own timer comes in between.
using MessageThreadWorkerTest = MessageLoopTest;
} // namespace

// Assignments with delays of 0 to 20 ms, made on four threads at once: all run, on the message
// thread, and then the worker stops its timer by itself.
TEST_F (MessageThreadWorkerTest, RunsAssignmentsFromSeveralThreads)
{
    int runs = 0; // touched only on the message thread
    bool offMessageThread = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&, t]
            {
                for (int i = 0; i < 25; ++i)
                    MessageThreadWorker::callAfterDelay (
                        &someTarget,
                        [&]
                        {
                            ++runs;
                            offMessageThread =
                                offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
                        },
                        (t * 25 + i) % 21);
            });
    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE (jobstest::runMessageLoopUntil ([&] { return runs == 100; }));
    EXPECT_FALSE (offMessageThread);
    EXPECT_TRUE (
        jobstest::runMessageLoopUntil ([] { return !MessageThreadWorker::getInstance().isTimerRunning(); }));
    EXPECT_EQ (runs, 100);
}

// A delay of 0 runs on the first tick whose current time is later, in whole milliseconds, than
// the time the assignment was made: a tick that begins later than that must run it, one within
// the same millisecond must not. Once nothing is left, the timer stops.
TEST_F (MessageThreadWorkerTest, DelayZeroRunsOnTheFirstLaterTick)
{
    auto& worker = MessageThreadWorker::getInstance();
    bool ran = false;
    juce::int64 ranAt = 0;
    const juce::Time created = now();
    worker.post (assignment (
        [&]
        {
            ranAt = juce::Time::currentTimeMillis();
            ran = true;
        },
        created));
    EXPECT_TRUE (worker.isTimerRunning());

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
    int ticks = 0;
    while (!ran && juce::Time::getMillisecondCounter() < end)
    {
        const juce::int64 tickBegins = juce::Time::currentTimeMillis();
        worker.timerCallback();
        ++ticks;
        if (!ran)
        {
            ASSERT_LE (tickBegins, created.toMilliseconds()) << "a later tick left it waiting";
            EXPECT_TRUE (worker.isTimerRunning()) << "stopped with an assignment left";
        }
    }

    ASSERT_TRUE (ran);
    EXPECT_GT (ranAt, created.toMilliseconds());
    EXPECT_FALSE (worker.isTimerRunning());
}

// A tick that finds the lock held by another thread is skipped: nothing runs, nothing is lost,
// and the next tick runs what is due.
TEST_F (MessageThreadWorkerTest, SkipsATickWhileItsLockIsHeldElsewhere)
{
    auto& worker = MessageThreadWorker::getInstance();
    bool ran = false;
    worker.post (assignment ([&] { ran = true; }, now() - juce::RelativeTime::seconds (1.0)));

    juce::WaitableEvent held, release;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock hold (worker.getLock());
            held.signal();
            release.wait (timeoutMilliseconds);
        });
    ASSERT_TRUE (held.wait (timeoutMilliseconds));

    worker.timerCallback();
    EXPECT_FALSE (ran);
    EXPECT_TRUE (worker.isTimerRunning());

    release.signal();
    holder.join();
    worker.timerCallback();
    EXPECT_TRUE (ran);
    EXPECT_FALSE (worker.isTimerRunning());
}

// Assignments that are not yet due go back into the queue in the reverse of the order they
// were taken out, on every tick that carries them; the timer runs while any is left.
TEST_F (MessageThreadWorkerTest, CarriesAssignmentsInReverseOrder)
{
    struct Case
    {
        int carryingTicks;
        std::string order;
    };
    for (const Case& c : {Case{0, "ABC"}, Case{1, "CBA"}, Case{2, "ABC"}, Case{3, "CBA"}})
    {
        auto& worker = MessageThreadWorker::getInstance();
        std::string order;
        std::vector<MessageThreadAssignment*> made;
        for (const char name : std::string ("ABC"))
        {
            auto a = assignment ([&order, name] { order += name; }, now() + juce::RelativeTime::hours (1.0));
            made.push_back (a.get());
            worker.post (std::move (a));
        }

        for (int tick = 0; tick < c.carryingTicks; ++tick)
        {
            worker.timerCallback();
            EXPECT_TRUE (order.empty());
            EXPECT_TRUE (worker.isTimerRunning());
        }

        // Still owned by the worker: made due between ticks, on the message thread.
        for (auto* a : made)
            a->created = now() - juce::RelativeTime::seconds (1.0);
        worker.timerCallback();
        EXPECT_EQ (order, c.order) << "after " << c.carryingTicks << " carrying ticks";
        EXPECT_FALSE (worker.isTimerRunning());
    }
}

// Cancelling a target deletes its assignments unrun and leaves the others to run.
TEST_F (MessageThreadWorkerTest, CancelDropsTheTargetsAssignments)
{
    auto& worker = MessageThreadWorker::getInstance();
    const auto marker = jobstest::makeMarker();
    std::string order;
    const juce::Time due = now() - juce::RelativeTime::seconds (1.0);
    worker.post (assignment ([&order, marker] { order += 'x'; }, due, &otherTarget));
    worker.post (assignment ([&order] { order += 'A'; }, due));
    worker.post (assignment ([&order, marker] { order += 'y'; }, due, &otherTarget));

    worker.cancel (&otherTarget);
    EXPECT_TRUE (jobstest::released (marker));
    worker.timerCallback();
    EXPECT_EQ (order, "A");
}

// Whatever the worker drops is deleted unrun, with its function: an assignment with a null
// target on the tick that takes it out, those still queued with the worker. The counting
// allocator shows nothing left behind.
TEST_F (MessageThreadWorkerTest, LeaksNothingItDrops)
{
    // Once round first, so that the framework's own lasting blocks (the timer thread) exist.
    MessageThreadWorker::getInstance().post (assignment ({}, now() + juce::RelativeTime::hours (1.0)));
    delete &MessageThreadWorker::getInstance();

    const auto marker = jobstest::makeMarker();
    bool ran = false;
    const long before = testalloc::liveAllocations.load();
    {
        auto& worker = MessageThreadWorker::getInstance();
        worker.post (
            assignment ([&ran, marker] { ran = true; }, now() - juce::RelativeTime::seconds (1.0), nullptr));
        worker.post (assignment ([&ran, marker] { ran = true; }, now() + juce::RelativeTime::hours (1.0)));
        worker.timerCallback();
        EXPECT_EQ (marker.use_count(), 2) << "the null target's assignment is deleted on the tick";
        EXPECT_TRUE (worker.isTimerRunning());

        worker.post (assignment ([&ran, marker] { ran = true; }, now() + juce::RelativeTime::hours (2.0)));
        delete &worker;
    }
    EXPECT_FALSE (ran);
    EXPECT_TRUE (jobstest::released (marker));
    EXPECT_EQ (testalloc::liveAllocations.load(), before);
}

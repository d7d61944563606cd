#pragma once

#include "vuzara/jobs/Job.h"

#include <concurrentqueue/concurrentqueue.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace vuzara
{
// A thread of its own that sleeps until woken and then runs the queued jobs in order. Told to
// exit, it stops between jobs: a running job is never interrupted, the jobs still queued stay
// unrun. Each time it finds its queue empty, and when it leaves, it sets the idle flag and
// signals the idle event.
class WorkerThread final : public juce::Thread
{
public:
    // Starts the thread, which then waits for work.
    explicit WorkerThread (const juce::String& nameOfThread = "Worker");
    // Tells the thread to exit, wakes it and waits up to 5000 ms for the running job to end;
    // the jobs still queued are destroyed unrun.
    ~WorkerThread() override;

    // Queues job, clears the idle flag and wakes the thread; from any thread. An empty job is
    // refused (false): run on the thread it would raise std::bad_function_call there, which
    // ends the process.
    bool addJob (Job job);

    // Waits for the idle event (signalled each time the thread finds its queue empty and when it
    // ends; a signal that nobody has waited for yet is kept). False on time-out. Like the flag
    // below, a signal says that the queue was found empty, not that every job added so far has run.
    bool waitForIdle (int timeoutMilliseconds) { return idleEvent.wait (timeoutMilliseconds); }
    // The idle flag: set whenever the idle event is signalled, cleared by addJob once its job is
    // queued. A hint, not a count of the work left. A pass that found the queue empty just before
    // another thread's job arrived sets the flag after that addJob has cleared it, so the flag can
    // read true while that job waits or runs; the wake-up that addJob sends makes the next pass
    // run it and set the flag again. Likewise it can read false for a moment after the job has
    // run. Once no more jobs are added it settles at true when the thread has run out of work or
    // ended. To know that a given job has run, let the job say so.
    bool isIdle() const { return idle.load() != 0; }

    void run() override;

private:
    void signalIdle();

    juce::WaitableEvent idleEvent;
    std::atomic<std::int32_t> idle{1};
    moodycamel::ConcurrentQueue<Job> jobs;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
} // namespace vuzara

#include "vuzara/jobs/WorkerThread.h"

namespace vuzara
{
WorkerThread::WorkerThread (const juce::String& nameOfThread)
    : juce::Thread (nameOfThread)
{
    startThread();
}

WorkerThread::~WorkerThread()
{
    signalThreadShouldExit();
    notify();
    stopThread (5000);
}

bool WorkerThread::addJob (Job job)
{
    if (!job || !jobs.enqueue (std::move (job)))
        return false;
    // Cleared after the job is in the queue. A pass that found the queue empty just before the
    // job arrived can still set the flag after this, while the job waits: the wake-up below
    // makes a further pass run the job and set the flag again once it finds the queue empty.
    idle.store (0);
    notify();
    return true;
}

void WorkerThread::signalIdle()
{
    idle.exchange (1);
    idleEvent.signal();
}

void WorkerThread::run()
{
    while (!threadShouldExit())
    {
        wait (-1);
        if (threadShouldExit())
        {
            signalIdle();
            return;
        }

        for (;;)
        {
            // Stopping takes effect between jobs.
            if (threadShouldExit())
            {
                signalIdle();
                return;
            }

            Job job;
            if (!jobs.try_dequeue (job))
                break;
            job();
        }

        signalIdle();
    }
}
} // namespace vuzara

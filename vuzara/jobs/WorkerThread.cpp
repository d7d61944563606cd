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
    // Cleared after the job is in the queue: the pass that the wake-up below causes sets the
    // flag again only once the queue has been found empty.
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

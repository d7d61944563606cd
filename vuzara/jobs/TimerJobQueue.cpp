#include "vuzara/jobs/TimerJobQueue.h"

namespace vuzara
{
TimerJobQueue::TimerJobQueue (int intervalMilliseconds)
{
    startTimer (intervalMilliseconds);
}

TimerJobQueue::~TimerJobQueue()
{
    stopTimer();
}

bool TimerJobQueue::addJob (Job job)
{
    return job && jobs.enqueue (std::move (job));
}

void TimerJobQueue::timerCallback()
{
    for (;;)
    {
        Job job;
        if (!jobs.try_dequeue (job))
            return;
        job();
    }
}
} // namespace vuzara

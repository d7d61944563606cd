#pragma once

#include "vuzara/jobs/Job.h"

#include <concurrentqueue/concurrentqueue.h>
#include <juce_events/juce_events.h>

namespace vuzara
{
// Runs jobs on the message thread: any thread queues them, each timer tick runs all that it
// finds, including those that arrive while it runs.
class TimerJobQueue : public juce::Timer
{
public:
    // Starts the timer (the message manager must exist).
    explicit TimerJobQueue (int intervalMilliseconds = 10);
    // Stops the timer; the jobs still queued are destroyed unrun. Destroy it on the message thread.
    ~TimerJobQueue() override;

    // Queues job for the next tick; from any thread. An empty job is refused (false): run in
    // the tick it would raise std::bad_function_call on the message thread.
    bool addJob (Job job);

    void timerCallback() override;

private:
    moodycamel::ConcurrentQueue<Job> jobs;

    JUCE_DECLARE_NON_COPYABLE (TimerJobQueue)
};
} // namespace vuzara

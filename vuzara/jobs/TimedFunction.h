#pragma once

#include "vuzara/jobs/Job.h"

#include <juce_events/juce_events.h>

namespace vuzara
{
// A function run by a timer on the message thread: once (the timer then stops itself and the
// run is marked done) or on every tick until the timer is stopped from outside. An empty
// function is skipped; a one-shot timer still stops and is marked done.
class TimedFunction : public juce::Timer
{
public:
    TimedFunction (Job functionToRun, bool runOnEveryTick);
    // Stops the timer, then destroys the function.
    ~TimedFunction() override;

    // Clears done and starts the timer; the first run comes one interval later. Call it on the
    // message thread.
    void start (int intervalMilliseconds);

    bool isDone() const { return done; }
    bool isRepeating() const { return repeating; }

    void timerCallback() override;

private:
    bool done = false;
    bool repeating;
    Job function;

    JUCE_DECLARE_NON_COPYABLE (TimedFunction)
};
} // namespace vuzara

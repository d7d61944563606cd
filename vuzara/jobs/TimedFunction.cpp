#include "vuzara/jobs/TimedFunction.h"

namespace vuzara
{
TimedFunction::TimedFunction (Job functionToRun, bool runOnEveryTick)
    : repeating (runOnEveryTick)
    , function (std::move (functionToRun))
{
}

TimedFunction::~TimedFunction()
{
    stopTimer();
}

void TimedFunction::start (int intervalMilliseconds)
{
    done = false;
    startTimer (intervalMilliseconds);
}

void TimedFunction::timerCallback()
{
    if (repeating)
    {
        if (function)
            function();
        return;
    }

    stopTimer();
    if (function)
        function();
    done = true;
}
} // namespace vuzara

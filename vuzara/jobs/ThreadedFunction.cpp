#include "vuzara/jobs/ThreadedFunction.h"

namespace vuzara
{
ThreadedFunction::ThreadedFunction (Job functionToRun, const juce::String& nameOfJob)
    : juce::ThreadPoolJob (nameOfJob)
    , function (std::move (functionToRun))
{
}

ThreadedFunction::~ThreadedFunction()
{
    signalJobShouldExit();
}

juce::ThreadPoolJob::JobStatus ThreadedFunction::runJob()
{
    if (function)
    {
        function();
        done.exchange (1);
    }
    return jobHasFinished;
}
} // namespace vuzara

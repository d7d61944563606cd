#pragma once

#include "vuzara/jobs/Job.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace vuzara
{
// A function run once on a juce::ThreadPool thread. The job always finishes; done is set (for
// any thread to poll) only when a function was run.
class ThreadedFunction : public juce::ThreadPoolJob
{
public:
    explicit ThreadedFunction (Job functionToRun, const juce::String& nameOfJob = "Function");
    // Tells the job to stop, then destroys the function.
    ~ThreadedFunction() override;

    JobStatus runJob() override;

    bool isDone() const { return done.load() != 0; }

private:
    std::atomic<std::int32_t> done{0};
    Job function;

    JUCE_DECLARE_NON_COPYABLE (ThreadedFunction)
};
} // namespace vuzara

#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace vuzara
{
// A timer that owns a list of job objects, for derived classes that work through them on their
// own ticks; its own tick does nothing. The jobs are deleted with it, the last first.
class TimedJobs : public juce::Timer
{
public:
    // What the list owns: anything with a virtual destructor.
    struct OwnedJob
    {
        virtual ~OwnedJob() = default;
    };

    TimedJobs() = default;
    ~TimedJobs() override = default;

    // Appends job to the list, which then owns it; holds lock while it does so.
    void addJob (std::unique_ptr<OwnedJob> job);
    int getNumJobs() const { return jobs.size(); }

    // Held by addJob; a derived class holds it while it walks or changes the list together with
    // state of its own.
    const juce::CriticalSection& getLock() const { return lock; }

    void timerCallback() override {}

private:
    juce::CriticalSection lock;
    juce::OwnedArray<OwnedJob, juce::CriticalSection> jobs;

    JUCE_DECLARE_NON_COPYABLE (TimedJobs)
};
} // namespace vuzara

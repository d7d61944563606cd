#include "vuzara/jobs/TimedJobs.h"

namespace vuzara
{
void TimedJobs::addJob (std::unique_ptr<OwnedJob> job)
{
    const juce::ScopedLock hold (lock);
    jobs.add (job.get());
    job.release();
}
} // namespace vuzara

#pragma once

#include "vuzara/jobs/Job.h"

#include <juce_core/juce_core.h>

namespace vuzara
{
// A function to run on the message thread once delay has passed since created, for as long as
// target is non-null. Made on the heap and handed to MessageThreadWorker, which deletes it
// (and with it the function) when it has run it or dropped it.
struct MessageThreadAssignment
{
    void* target = nullptr;
    Job function;
    juce::Time created;
    juce::RelativeTime delay;
};
} // namespace vuzara

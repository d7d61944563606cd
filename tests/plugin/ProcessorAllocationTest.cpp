// Running out of memory while the processor is built: the allocation failure leaves the
// constructor (the VST 2.4 entry point catches it and returns no plug-in) and whatever was built
// is released again.
#include "plugin/RozAudioProcessor.h"

#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <new>

using testalloc::allocationsBeforeFailure;
using testalloc::liveAllocations;

TEST (ProcessorAllocation, FailureAtAnyAllocationRaisesBadAllocAndLeaksNothing)
{
    // The framework keeps a few process-wide caches that the first instance fills.
    delete createPluginFilter();

    int failurePoints = 0;

    for (long failAt = 0; failAt < 100000; ++failAt)
    {
        const long liveBefore = liveAllocations.load();
        bool threw = false;

        try
        {
            allocationsBeforeFailure = failAt;
            std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
            allocationsBeforeFailure = -1;
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }

        allocationsBeforeFailure = -1;
        ASSERT_EQ (liveAllocations.load(), liveBefore) << "failing allocation " << failAt;

        if (!threw)
            break;

        ++failurePoints;
    }

    // The buffers, oversamplers, circuits, parameters and slots all allocate.
    EXPECT_GT (failurePoints, 100);
}

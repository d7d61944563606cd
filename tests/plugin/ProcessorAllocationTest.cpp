// Running out of memory while the processor is built: the allocation failure leaves the
// constructor (the VST 2.4 entry point catches it and returns no plug-in) and whatever was built
// is released again.
#include "plugin/RozAudioProcessor.h"

#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <new>

TEST (ProcessorAllocation, FailureAtAnyAllocationRaisesBadAllocAndLeaksNothing)
{
    // The framework keeps a few process-wide caches that the first instance fills.
    delete createPluginFilter();

    const int failurePoints = forEachAllocationFailure (
        100000,
        [] (long k)
        {
            const auto outcome = testalloc::runWithFailingAllocation (
                k,
                []
                {
                    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
                    testalloc::disarm();
                });

            EXPECT_EQ (outcome.leakedBlocks, 0) << "failing allocation " << k;
            return outcome.failed && outcome.leakedBlocks == 0;
        });

    // The buffers, oversamplers, circuits, parameters and slots all allocate.
    EXPECT_GT (failurePoints, 100);
}

// Allocation failure while an Oversampler builds its chains and sections. The test executable's counting
// allocator is armed to fail each allocation in turn.

#include "engine/Oversampler.h"

#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

// Fails each allocation of the construction in turn, from the first until construction succeeds:
// every failure reaches the caller as std::bad_alloc and leaves no allocation behind.
TEST (OversamplerAllocation, FailureAtAnyAllocationRaisesBadAllocAndLeaksNothing)
{
    const int failurePoints =
        forEachAllocationFailure (10000,
                                  [] (long k)
                                  {
                                      const auto outcome =
                                          testalloc::runWithFailingAllocation (k,
                                                                               []
                                                                               {
                                                                                   Oversampler o;
                                                                                   testalloc::disarm();
                                                                                   o.setFactor (2);
                                                                               });

                                      EXPECT_EQ (outcome.leakedBlocks, 0) << "failing allocation " << k;
                                      return outcome.failed && outcome.leakedBlocks == 0;
                                  });

    // Twelve chains, each the chain itself, its array of section pointers and six sections.
    EXPECT_EQ (failurePoints, 12 * 8);
}

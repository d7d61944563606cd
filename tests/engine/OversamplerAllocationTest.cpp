// Allocation failure while an Oversampler builds its chains and sections. The test executable's counting
// allocator is armed to fail each allocation in turn.

#include "engine/Oversampler.h"

#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using testalloc::allocationsBeforeFailure;
using testalloc::liveAllocations;

// Fails each allocation of the construction in turn, from the first until construction succeeds:
// every failure reaches the caller as std::bad_alloc and leaves no allocation behind.
TEST (OversamplerAllocation, FailureAtAnyAllocationRaisesBadAllocAndLeaksNothing)
{
    int failurePoints = 0;
    for (long failAt = 0; failAt < 10000; ++failAt)
    {
        const long liveBefore = liveAllocations.load();
        bool threw = false;
        try
        {
            allocationsBeforeFailure = failAt;
            Oversampler o;
            allocationsBeforeFailure = -1;
            o.setFactor (2);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
        allocationsBeforeFailure = -1;
        EXPECT_EQ (liveAllocations.load(), liveBefore) << "failing allocation " << failAt;
        if (!threw)
            break;
        ++failurePoints;
    }
    // Twelve chains, each the chain itself, its array of section pointers and six sections.
    EXPECT_EQ (failurePoints, 12 * 8);
}

// Allocation failure while an Oversampler builds its chains and sections. The test binary's global
// operator new counts live allocations and can be armed to fail the n-th allocation from now; it
// behaves as the ordinary one whenever it is not armed.

#include "engine/Oversampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pairs malloc with free itself; GCC cannot see that operator new is replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
std::atomic<long> allocationsBeforeFailure{-1}; // -1: never fail
std::atomic<long> liveAllocations{0};
} // namespace

void* operator new (std::size_t size)
{
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub (1) == 0)
        throw std::bad_alloc();
    void* p = std::malloc (size > 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    ++liveAllocations;
    return p;
}

void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

void operator delete (void* p) noexcept
{
    if (p != nullptr)
    {
        --liveAllocations;
        std::free (p);
    }
}

void operator delete[] (void* p) noexcept
{
    ::operator delete (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    ::operator delete (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    ::operator delete (p);
}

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

#pragma once

#include "support/AllocationFailure.h"

#include <atomic>
#include <new>

// Every test executable replaces the global operator new/delete with a counting allocator that
// can be armed to fail: allocationsBeforeFailure = n makes the n-th allocation from now (0: the
// next one) fail once with std::bad_alloc (nullptr for the nothrow forms). Disarmed (-1) it is
// plain malloc/free. liveAllocations counts the blocks currently held.
//
// Both are the calling thread's own: another thread's allocations (a framework thread that runs
// meanwhile) neither fail nor count, so a leak check on one thread is not disturbed by them.
namespace testalloc
{
extern thread_local std::atomic<long> allocationsBeforeFailure;
extern thread_local std::atomic<long> liveAllocations;

inline void disarm() noexcept
{
    allocationsBeforeFailure = -1;
}

struct Outcome
{
    bool failed;       // the work met the failing allocation (std::bad_alloc reached here)
    long leakedBlocks; // this thread's blocks that the work left behind
};

// Runs the work with this thread's k-th allocation failing; the work calls disarm() once the part
// under test is done (before destroying what it built, say).
template <typename Work>
Outcome runWithFailingAllocation (long k, Work&& work)
{
    const long liveBefore = liveAllocations.load();
    bool failed = false;

    try
    {
        allocationsBeforeFailure = k;
        work();
    }
    catch (const std::bad_alloc&)
    {
        failed = true;
    }

    disarm();
    return {failed, liveAllocations.load() - liveBefore};
}
} // namespace testalloc

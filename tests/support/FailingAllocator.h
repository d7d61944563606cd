#pragma once

#include "support/AllocationFailure.h"

#include <atomic>
#include <new>

// Every test executable replaces the global operator new/delete with a counting allocator that
// can be armed to fail: allocationsBeforeFailure = n makes this thread's n-th allocation from now
// (0: the next one) fail once with std::bad_alloc (nullptr for the nothrow forms). Disarmed (-1)
// it is plain malloc/free. The arming is the calling thread's own: another thread's allocations
// (a framework thread that runs meanwhile) never fail.
//
// allocationsOnThisThread counts the blocks that the calling thread has obtained so far, freed or
// not: the difference across some work is the number of allocations that work made.
//
// liveAllocations counts the blocks currently held, whichever thread frees them: each block
// remembers whether it was counted when it was made. Normally every thread's blocks count; inside
// a CountOnlyThisThread scope only the blocks that the scope's thread makes do, so a leak check of
// work on one thread is not disturbed by a block that another thread holds across it.
namespace testalloc
{
extern thread_local std::atomic<long> allocationsBeforeFailure;
extern thread_local long allocationsOnThisThread;
extern std::atomic<long> liveAllocations;

class CountOnlyThisThread
{
public:
    CountOnlyThisThread() noexcept;
    ~CountOnlyThisThread();
    CountOnlyThisThread (const CountOnlyThisThread&) = delete;
    CountOnlyThisThread& operator= (const CountOnlyThisThread&) = delete;
};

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
    const CountOnlyThisThread onlyThisThread;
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

#pragma once

#include <atomic>

// Every test executable replaces the global operator new/delete with a counting allocator that
// can be armed to fail: allocationsBeforeFailure = n makes the n-th allocation from now (0: the
// next one) fail once with std::bad_alloc (nullptr for the nothrow forms). Disarmed (-1) it is
// plain malloc/free. liveAllocations counts the blocks currently held.
namespace testalloc
{
extern std::atomic<long> allocationsBeforeFailure;
extern std::atomic<long> liveAllocations;
} // namespace testalloc

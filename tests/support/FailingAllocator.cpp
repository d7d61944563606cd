#include "support/FailingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// The replacement pairs malloc with free itself; GCC cannot see that operator new is replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace testalloc
{
thread_local std::atomic<long> allocationsBeforeFailure{-1};
thread_local long allocationsOnThisThread = 0;
std::atomic<long> liveAllocations{0};
} // namespace testalloc

namespace
{
// The thread whose blocks alone count (the address of its marker), or null: every thread's do.
thread_local char threadMarker;
std::atomic<const char*> countingThread{nullptr};

// Each block carries a header that says whether it was counted; its size keeps the block as
// aligned as malloc's.
struct alignas (alignof (std::max_align_t)) BlockHeader
{
    bool counted;
};

void* allocate (std::size_t n)
{
    long left = testalloc::allocationsBeforeFailure.load();
    while (left >= 0)
    {
        if (left == 0)
        {
            testalloc::allocationsBeforeFailure = -1;
            return nullptr;
        }
        if (testalloc::allocationsBeforeFailure.compare_exchange_weak (left, left - 1))
            break;
    }
    auto* header = static_cast<BlockHeader*> (std::malloc (sizeof (BlockHeader) + n));
    if (header == nullptr)
        return nullptr;
    ++testalloc::allocationsOnThisThread;
    const char* counting = countingThread.load();
    header->counted = counting == nullptr || counting == &threadMarker;
    if (header->counted)
        ++testalloc::liveAllocations;
    return header + 1;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    auto* header = static_cast<BlockHeader*> (p) - 1;
    if (header->counted)
        --testalloc::liveAllocations;
    std::free (header);
}

void* allocateOrThrow (std::size_t n)
{
    if (void* p = allocate (n))
        return p;
    throw std::bad_alloc();
}
} // namespace

testalloc::CountOnlyThisThread::CountOnlyThisThread() noexcept
{
    countingThread = &threadMarker;
}

testalloc::CountOnlyThisThread::~CountOnlyThisThread()
{
    countingThread = nullptr;
}

void* operator new (std::size_t n)
{
    return allocateOrThrow (n);
}
void* operator new[] (std::size_t n)
{
    return allocateOrThrow (n);
}
void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate (n);
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate (n);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}

#include "support/FailingAllocator.h"

#include <cstdlib>
#include <new>

// The replacement pairs malloc with free itself; GCC cannot see that operator new is replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace testalloc
{
thread_local std::atomic<long> allocationsBeforeFailure{-1};
thread_local std::atomic<long> liveAllocations{0};
} // namespace testalloc

namespace
{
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
    void* p = std::malloc (n == 0 ? 1 : n);
    if (p != nullptr)
        ++testalloc::liveAllocations;
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    --testalloc::liveAllocations;
    std::free (p);
}

void* allocateOrThrow (std::size_t n)
{
    if (void* p = allocate (n))
        return p;
    throw std::bad_alloc();
}
} // namespace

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

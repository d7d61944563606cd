// Memory exhaustion while the processor is built: VSTPluginMain returns no effect and nothing that
// was allocated on the way is left behind.
//
// This program replaces malloc and friends for the whole process (the plug-in's operator new comes
// here too) so that it can fail the k-th large allocation and record every block allocated while a
// creation runs. It cannot run under a sanitizer, which owns malloc itself.
//
// Usage: vst_allocation_failure_test <plug-in module> [gtest options] (VstTestMain.cpp)

#include "VstPlugin.h"
#include "VstTestArguments.h"
#include "support/AllocationFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

using vsthost::pluginPath;

namespace
{
// Allocations at least this large are the processor's buffers (and nothing of the framework's
// while an instance is created): they are the ones made to fail.
constexpr size_t largeAllocation = 32 * 1024;

// Blocks allocated while recording, in an open-addressing table that allocates nothing itself.
struct LiveBlocks
{
    static constexpr size_t capacity = size_t (1) << 16;
    std::atomic<std::uintptr_t> slots[capacity];
    std::atomic<long> count{0};
    std::atomic<bool> overflowed{false};

    static size_t hash (std::uintptr_t p)
    {
        return size_t ((p >> 4) * 0x9E3779B97F4A7C15ull) & (capacity - 1);
    }

    void add (void* pointer)
    {
        const auto p = reinterpret_cast<std::uintptr_t> (pointer);

        for (size_t probe = 0, i = hash (p); probe < capacity; ++probe, i = (i + 1) & (capacity - 1))
        {
            std::uintptr_t expected = 0;
            if (slots[i].compare_exchange_strong (expected, p))
            {
                ++count;
                return;
            }
        }

        overflowed = true;
    }

    void remove (void* pointer)
    {
        const auto p = reinterpret_cast<std::uintptr_t> (pointer);

        for (size_t probe = 0, i = hash (p); probe < capacity; ++probe, i = (i + 1) & (capacity - 1))
        {
            auto held = slots[i].load();
            if (held == p && slots[i].compare_exchange_strong (held, 1)) // 1 marks a freed slot
            {
                --count;
                return;
            }
            if (held == 0)
                return;
        }
    }

    void clear()
    {
        for (auto& slot : slots)
            slot = 0;
        count = 0;
        overflowed = false;
    }
};

LiveBlocks liveBlocks;
// Only the creating thread's blocks are recorded and only its allocations fail: the framework's
// message thread and timers run meanwhile, and a block one of them holds across the creation is
// no leak of it. Any thread's free of a recorded block counts while recording goes on.
std::atomic<bool> recording{false};
thread_local bool recordingThisThread = false;
// This thread's large allocations still to pass before one fails; negative: none fails.
thread_local long largeAllocationsBeforeFailure = -1;

bool shouldFail (size_t size)
{
    if (size < largeAllocation || largeAllocationsBeforeFailure < 0)
        return false;

    return largeAllocationsBeforeFailure-- == 0;
}

void* track (void* p)
{
    if (p != nullptr && recordingThisThread)
        liveBlocks.add (p);
    return p;
}

void untrack (void* p)
{
    if (p != nullptr && recording.load())
        liveBlocks.remove (p);
}
} // namespace

extern "C" void* malloc (size_t size)
{
    if (shouldFail (size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return track (__libc_malloc (size));
}

extern "C" void* calloc (size_t count, size_t size)
{
    if (shouldFail (count * size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return track (__libc_calloc (count, size));
}

extern "C" void* realloc (void* pointer, size_t size)
{
    if (shouldFail (size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    untrack (pointer);
    return track (__libc_realloc (pointer, size));
}

extern "C" void free (void* pointer)
{
    untrack (pointer);
    __libc_free (pointer);
}

namespace
{
struct Attempt
{
    AEffect* effect;
    long leakedBlocks;
};

// One creation with the k-th large allocation failing (k < 0: none fails).
Attempt createWithFailure (vsthost::Module& module, long failingLargeAllocation)
{
    liveBlocks.clear();
    largeAllocationsBeforeFailure = failingLargeAllocation;
    recording = true;
    recordingThisThread = true;
    auto* effect = module.getEntry() (&vsthost::hostCallback);
    recordingThisThread = false;
    recording = false;
    largeAllocationsBeforeFailure = -1;
    return {effect, liveBlocks.count.load()};
}
} // namespace

TEST (VstAllocationFailure, EveryFailingBufferAllocationGivesNoEffectAndLeaksNothing)
{
    vsthost::Module module (pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    ASSERT_NE (module.getEntry(), nullptr);

    // One full life first, so that the framework's one-time statics exist before recording.
    {
        vsthost::Effect warmUp (module);
        ASSERT_NE (warmUp.get(), nullptr);
    }
    createWithFailure (module, 0);

    const int failuresSeen = forEachAllocationFailure (
        64,
        [&] (long k)
        {
            const auto attempt = createWithFailure (module, k);
            EXPECT_FALSE (liveBlocks.overflowed.load()) << k;

            if (attempt.effect != nullptr)
            {
                // Fewer large allocations than k: this creation ran to the end and must work.
                attempt.effect->dispatcher (attempt.effect, effClose, 0, 0, nullptr, 0.0f);
                return false;
            }

            EXPECT_EQ (attempt.leakedBlocks, 0) << "blocks left behind by failed creation " << k;
            return attempt.leakedBlocks == 0;
        });

    // The processor's buffers are large: at least the input, oversampled and output buffers fail.
    EXPECT_GE (failuresSeen, 3);

    vsthost::Effect afterwards (module);
    EXPECT_NE (afterwards.get(), nullptr);
}

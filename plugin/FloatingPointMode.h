#pragma once

#include "engine/Denormals.h"

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

// The calling thread's floating-point control register (MXCSR on x86, FPCR on ARM): its mode is
// the thread's own, and the host owns every thread that the plug-in runs on.
namespace floatingPointMode
{
#if defined(__SSE2__) || defined(_M_X64)
using Register = unsigned int;
inline Register read() noexcept
{
    return _mm_getcsr();
}
inline void write (Register mode) noexcept
{
    _mm_setcsr (mode);
}
#elif defined(__aarch64__)
using Register = std::uint64_t;
inline Register read() noexcept
{
    Register mode;
    asm volatile("mrs %0, fpcr" : "=r"(mode));
    return mode;
}
inline void write (Register mode) noexcept
{
    asm volatile("msr fpcr, %0" : : "r"(mode));
}
#else
using Register = std::fenv_t;
inline Register read() noexcept
{
    Register mode;
    std::fegetenv (&mode);
    return mode;
}
inline void write (Register mode) noexcept
{
    std::fesetenv (&mode);
}
#endif

// Puts the mode back as it was found when the holder goes (or earlier, with restore()).
class Keeper
{
public:
    Keeper() noexcept
        : saved (read())
    {
    }

    ~Keeper() { restore(); }

    void restore() noexcept
    {
        if (!restored)
            write (saved);

        restored = true;
    }

    Keeper (const Keeper&) = delete;
    Keeper& operator= (const Keeper&) = delete;

private:
    Register saved;
    bool restored = false;
};

// Flushes denormal results to zero, as building the oversampler's sections does, for as long as
// it lives; then the thread's own mode again.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept { enableFlushToZero(); }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    Keeper keeper; // constructed before the body switches the mode
};
} // namespace floatingPointMode

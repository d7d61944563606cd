#pragma once

// Denormal numbers in tests: the check, and a scope in which the floating-point unit makes them.

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace testsupport
{
inline bool isDenormal (double v)
{
    return std::fpclassify (v) == FP_SUBNORMAL;
}

// Turns flush-to-zero and denormals-are-zero off for the scope, as on an audio thread that never
// built an allpass section, so that only the arithmetic protection is at work. Constructing
// sections inside the scope switches flush-to-zero back on, so build first, then open the scope.
// (Without SSE the scope changes nothing.)
class ScopedDenormalsAllowed
{
public:
    ScopedDenormalsAllowed()
    {
#if defined(__SSE2__)
        saved = _mm_getcsr();
        _mm_setcsr (saved & ~0x8040u); // flush-to-zero and denormals-are-zero off
#endif
    }
    ~ScopedDenormalsAllowed()
    {
#if defined(__SSE2__)
        _mm_setcsr (saved);
#endif
    }

    ScopedDenormalsAllowed (const ScopedDenormalsAllowed&) = delete;
    ScopedDenormalsAllowed& operator= (const ScopedDenormalsAllowed&) = delete;

private:
    unsigned saved = 0;
};
} // namespace testsupport

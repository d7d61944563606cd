#pragma once

// Keeping denormal numbers out of the filter states.
//
// On the audio path this is arithmetic: adding and then subtracting 1e-25 rounds every result
// smaller in magnitude than 2^-137 to exactly 0.0 and changes a result of ordinary size by at most
// one rounding step, so nothing between 0 and 2^-137 is ever stored. It needs no comparison and
// does not depend on the floating-point mode of the thread that runs it.
//
// The compiler may not fold (v + 1e-25) - 1e-25 back to v unless value-changing optimisations
// (-ffast-math, -fassociative-math) are enabled; they are not for this project.

constexpr double denormalOffset = 1e-25;

inline void flushDenormal (double& value) noexcept
{
    value = value + denormalOffset - denormalOffset;
}

// Switches the calling thread's floating-point unit to flush denormal results to zero, where the
// processor allows it (the SSE flush-to-zero bit on x86, FZ on ARM). It acts on that thread's
// control register only.
void enableFlushToZero() noexcept;

#pragma once

// Marks a small per-sample function that must be inlined into its caller: the block forms keep
// the stages' states in registers only when every step is inlined, and the copies compiled for
// wider instruction sets must not call an out-of-line function shared with the baseline files.
#if defined(__GNUC__)
#define ROZ_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
#define ROZ_ALWAYS_INLINE inline
#endif

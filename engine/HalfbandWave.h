#pragma once

// The schedule of the half-band stages' wavefront through the six sections of a branch (see
// HalfbandBlock.cpp), shared by the SSE2 form and the AVX2 form, which differ only in how many
// lanes one vector holds and so in the intrinsics of a section's step. Everything here has
// internal linkage: each of the two files, compiled for its own instruction set, has its own copy.
#include "engine/AllpassSection.h"
#include "engine/AlwaysInline.h"

#include <utility>

namespace
{
constexpr int numSections = 6;

// A section's lane states back from the wavefront's vectors, stored to memory: in[0], in[1] the
// last inputs of lanes 0 and 1, out[0], out[1] the last outputs.
ROZ_ALWAYS_INLINE void setLaneStates (AllpassSection& section, const double* in, const double* out) noexcept
{
    section.prevInLane0 = in[0];
    section.prevInLane1 = in[1];
    section.prevOutLane0 = out[0];
    section.prevOutLane1 = out[1];
}

// Section s at one time step: section 0 takes the new input, every other section the output its
// predecessor made one time step before. Wave supplies section<s> (x), the step of section s on
// the vector x, and lastOut[s], the newest output of section s.
template <int s, typename Wave, typename Vector>
ROZ_ALWAYS_INLINE void runSectionAt (Wave& wave, Vector input) noexcept
{
    if constexpr (s == 0)
        wave.template section<0> (input);
    else
        wave.template section<s> (wave.lastOut[s - 1]);
}

template <int lo, int hi, typename Wave, typename Vector, int... i>
ROZ_ALWAYS_INLINE void runSectionsDown (Wave& wave, Vector input, std::integer_sequence<int, i...>) noexcept
{
    (runSectionAt<hi - i> (wave, input), ...);
}

// One time step with sections lo..hi active, the highest first so that each reads the output its
// predecessor made one time step before. Section 0, when active, takes input.
template <int lo, int hi, typename Wave, typename Vector>
ROZ_ALWAYS_INLINE void runTimeStep (Wave& wave, Vector input) noexcept
{
    runSectionsDown<lo, hi> (wave, input, std::make_integer_sequence<int, hi - lo + 1>{});
}

// The whole wavefront over numPairs >= numSections pairs. first is the input of pair 0, load (k)
// gives the input of pair k >= 1, and store (k, y) receives the output of pair k.
template <typename Wave, typename Vector, typename Load, typename Store>
ROZ_ALWAYS_INLINE void runSectionWave (Wave& wave, int numPairs, Vector first, Load&& load,
                                       Store&& store) noexcept
{
    const int n = numPairs;

    // Filling: at time t sections 0..t are active; section 5 first works at t = 5.
    runTimeStep<0, 0> (wave, first);
    runTimeStep<0, 1> (wave, load (1));
    runTimeStep<0, 2> (wave, load (2));
    runTimeStep<0, 3> (wave, load (3));
    runTimeStep<0, 4> (wave, load (4));

    for (int t = 5; t < n; ++t)
    {
        runTimeStep<0, 5> (wave, load (t));
        store (t - 5, wave.lastOut[5]);
    }

    // Draining: no new input; section 5 delivers the last five pairs.
    const Vector none{};
    runTimeStep<1, 5> (wave, none);
    store (n - 5, wave.lastOut[5]);
    runTimeStep<2, 5> (wave, none);
    store (n - 4, wave.lastOut[5]);
    runTimeStep<3, 5> (wave, none);
    store (n - 3, wave.lastOut[5]);
    runTimeStep<4, 5> (wave, none);
    store (n - 2, wave.lastOut[5]);
    runTimeStep<5, 5> (wave, none);
    store (n - 1, wave.lastOut[5]);
}
} // namespace

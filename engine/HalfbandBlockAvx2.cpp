// The wavefront of HalfbandBlock.cpp with both branches in one AVX2 register: (branch A lane 0,
// branch A lane 1, branch B lane 0, branch B lane 1), so one pass over the block serves both
// branches. Every lane does the operations of AllpassSection::processPair in the same order, so
// the results are the same bits as the SSE2 form and as processPair.
//
// This file alone is compiled for AVX2 (with -ffp-contract=off, so that no multiply and add are
// ever fused); HalfbandBlock.cpp calls it only when the CPU reports AVX2.
#include "engine/HalfbandBlockAvx2.h"

#include "engine/AlwaysInline.h"
#include "engine/HalfbandStage.h"
#include "engine/HalfbandWave.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <utility>

namespace
{
struct BranchesWave
{
    __m256d a[numSections];
    __m256d lastIn[numSections];  // prevInLane0, prevInLane1 of A, then of B
    __m256d lastOut[numSections]; // prevOutLane0, prevOutLane1 of A, then of B: the newest outputs

    BranchesWave (const AllpassChain& branchA, const AllpassChain& branchB) noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            const AllpassSection& x = *branchA.sections[s];
            const AllpassSection& y = *branchB.sections[s];
            a[s] = _mm256_set_pd (y.a, y.a, x.a, x.a);
            lastIn[s] = _mm256_set_pd (y.prevInLane1, y.prevInLane0, x.prevInLane1, x.prevInLane0);
            lastOut[s] = _mm256_set_pd (y.prevOutLane1, y.prevOutLane0, x.prevOutLane1, x.prevOutLane0);
        }
    }

    void writeBack (AllpassChain& branchA, AllpassChain& branchB) const noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            double in[4];
            double out[4];
            _mm256_storeu_pd (in, lastIn[s]);
            _mm256_storeu_pd (out, lastOut[s]);
            setLaneStates (*branchA.sections[s], in, out);
            setLaneStates (*branchB.sections[s], in + 2, out + 2);
        }
    }

    template <int s>
    ROZ_ALWAYS_INLINE void section (__m256d x) noexcept
    {
        const __m256d offset = _mm256_set1_pd (denormalOffset);
        __m256d y = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (a[s], x), lastIn[s]),
                                   _mm256_mul_pd (a[s], lastOut[s]));
        y = _mm256_sub_pd (_mm256_add_pd (y, offset), offset);
        lastIn[s] = x;
        lastOut[s] = y;
    }
};

template <bool bothLanes>
void processPairsWave (HalfbandStage& stage, const double* in, double* out, int numPairs) noexcept
{
    const int n = numPairs;
    const __m128d half = _mm_set1_pd (0.5);
    const double lastOdd = stage.lastOddInput;

    // Pair k for branch A, and (previous odd sample, even sample) for branch B.
    const auto load = [in] (int k)
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (in + 2 * k)),
                                     _mm_loadu_pd (in + 2 * k - 1), 1);
    };
    const __m256d first =
        _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (in)), _mm_set_pd (in[0], lastOdd), 1);

    // Each lane of the result is (A + B) 0.5.
    const auto store = [out, half] (int k, __m256d y)
    {
        const __m128d sum =
            _mm_mul_pd (_mm_add_pd (_mm256_castpd256_pd128 (y), _mm256_extractf128_pd (y, 1)), half);
        if constexpr (bothLanes)
            _mm_storeu_pd (out + 2 * k, sum);
        else
            _mm_store_sd (out + k, sum);
    };

    BranchesWave wave (*stage.branchA, *stage.branchB);

    runSectionWave (wave, n, first, load, store);

    wave.writeBack (*stage.branchA, *stage.branchB);

    // What processPair leaves in the record after the last pair: branch B's results.
    _mm_storeu_pd (stage.heldPair, _mm256_extractf128_pd (wave.lastOut[numSections - 1], 1));
    stage.lastOddInput = in[2 * n - 1];
}
} // namespace

namespace halfbandAvx2
{
bool compiledIn() noexcept
{
    return true;
}

void processPairs (HalfbandStage& stage, const double* in, double* out, int numPairs, bool bothLanes) noexcept
{
    _mm256_zeroupper();
    if (bothLanes)
        processPairsWave<true> (stage, in, out, numPairs);
    else
        processPairsWave<false> (stage, in, out, numPairs);
    _mm256_zeroupper();
}
} // namespace halfbandAvx2

#else

namespace halfbandAvx2
{
bool compiledIn() noexcept
{
    return false;
}

void processPairs (HalfbandStage&, const double*, double*, int, bool) noexcept {}
} // namespace halfbandAvx2

#endif

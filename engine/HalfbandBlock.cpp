// The two-lane step of a half-band stage over a block of pairs, worked as a wavefront through the
// sections of each branch.
//
// Per pair, processPair runs six sections in series on each branch, and every section carries
// its own recurrence from one pair to the next: a chain of six dependent steps per branch and
// pair. Over a block the sections are independent once they work on different pairs: at time t
// section s filters pair t - s, whose input section s - 1 produced at time t - 1. The six steps of
// one time step then have no dependence on each other, and the CPU overlaps them. Each section
// still sees its pairs in order and does the same operations on the same values, lane by lane,
// as processPair, so the results are the same bits.
//
// The wavefront fills over the first five pairs (sections 0..t active) and drains over five
// time steps after the last pair (sections t - n + 1..5 active). Blocks of fewer than six pairs
// go through processPair itself.
#include "engine/HalfbandStage.h"

#include "engine/AlwaysInline.h"
#include "engine/HalfbandBlockAvx2.h"
#include "engine/HalfbandWave.h"

#include <atomic>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ROZ_HALFBAND_SSE2 1
#endif

namespace
{
bool cpuHasAvx2() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Called from a static initialiser: the CPU's features may not have been read yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

// Whether the AVX2 form runs: where it is compiled in and the CPU (and its operating system,
// which must save the wide registers) supports it; tests switch it off to reach the SSE2 form.
std::atomic<bool> avx2Allowed{true};
// The CPU first: the AVX2 file is not entered on a CPU without it.
const bool avx2Available = cpuHasAvx2() && halfbandAvx2::compiledIn();

void processPairsOneByOne (HalfbandStage& stage, const double* in, double* out, int numPairs,
                           bool bothLanes) noexcept
{
    for (int k = 0; k < numPairs; ++k)
    {
        double pair[2] = {in[2 * k], in[2 * k + 1]};
        stage.processPair (pair);

        if (bothLanes)
        {
            out[2 * k] = pair[0];
            out[2 * k + 1] = pair[1];
        }
        else
        {
            out[k] = pair[0];
        }
    }
}

#if ROZ_HALFBAND_SSE2
// One branch's six sections with their lane states in registers: (lane 0, lane 1) per vector.
struct BranchWave
{
    __m128d a[numSections];
    __m128d lastIn[numSections];  // prevInLane0, prevInLane1
    __m128d lastOut[numSections]; // prevOutLane0, prevOutLane1: also the section's newest output

    explicit BranchWave (const AllpassChain& chain) noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            const AllpassSection& section = *chain.sections[s];
            a[s] = _mm_set1_pd (section.a);
            lastIn[s] = _mm_set_pd (section.prevInLane1, section.prevInLane0);
            lastOut[s] = _mm_set_pd (section.prevOutLane1, section.prevOutLane0);
        }
    }

    void writeBack (AllpassChain& chain) const noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            alignas (16) double in[2];
            alignas (16) double out[2];
            _mm_store_pd (in, lastIn[s]);
            _mm_store_pd (out, lastOut[s]);
            setLaneStates (*chain.sections[s], in, out);
        }
    }

    // AllpassSection::processPair on both lanes: ((a x + x1) - a y1) + 1e-25 - 1e-25.
    template <int s>
    ROZ_ALWAYS_INLINE void section (__m128d x) noexcept
    {
        const __m128d offset = _mm_set1_pd (denormalOffset);
        __m128d y = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (a[s], x), lastIn[s]), _mm_mul_pd (a[s], lastOut[s]));
        y = _mm_sub_pd (_mm_add_pd (y, offset), offset);
        lastIn[s] = x;
        lastOut[s] = y;
    }
};

template <bool bothLanes>
void processPairsWave (HalfbandStage& stage, const double* in, double* out, int numPairs) noexcept
{
    const __m128d half = _mm_set1_pd (0.5);

    // Branch A filters the pairs as they come; its results wait in out.
    {
        BranchWave wave (*stage.branchA);
        runSectionWave (
            wave, numPairs, _mm_loadu_pd (in), [in] (int k) { return _mm_loadu_pd (in + 2 * k); },
            [out] (int k, __m128d y)
            {
                if constexpr (bothLanes)
                    _mm_storeu_pd (out + 2 * k, y);
                else
                    _mm_store_sd (out + k, y);
            });
        wave.writeBack (*stage.branchA);
    }

    // Branch B filters (previous odd sample, even sample): the stream one sample late. Each lane of
    // the result is (A + B) 0.5.
    {
        const double lastOdd = stage.lastOddInput;
        BranchWave wave (*stage.branchB);
        runSectionWave (
            wave, numPairs, _mm_set_pd (in[0], lastOdd),
            [in] (int k) { return _mm_loadu_pd (in + 2 * k - 1); },
            [out, half] (int k, __m128d y)
            {
                if constexpr (bothLanes)
                    _mm_storeu_pd (out + 2 * k,
                                   _mm_mul_pd (_mm_add_pd (_mm_loadu_pd (out + 2 * k), y), half));
                else
                    _mm_store_sd (out + k, _mm_mul_sd (_mm_add_sd (_mm_load_sd (out + k), y), half));
            });
        wave.writeBack (*stage.branchB);

        // What processPair leaves in the record after the last pair.
        _mm_storeu_pd (stage.heldPair, wave.lastOut[numSections - 1]);
        stage.lastOddInput = in[2 * numPairs - 1];
    }
}
#endif
} // namespace

void HalfbandStage::setWideVectorsAllowed (bool allowed) noexcept
{
    avx2Allowed = allowed;
}

bool HalfbandStage::wideVectorsInUse() noexcept
{
    return avx2Available && avx2Allowed.load (std::memory_order_relaxed);
}

namespace
{
// The wavefront (AVX2 where in use, SSE2 otherwise) where both branches have six sections and
// the block holds at least six pairs; processPair pair by pair otherwise.
template <bool bothLanes>
void processPairsIn (HalfbandStage& stage, const double* in, double* out, int numPairs) noexcept
{
    if (numPairs >= numSections && stage.branchA->count == numSections && stage.branchB->count == numSections)
    {
        if (HalfbandStage::wideVectorsInUse())
        {
            halfbandAvx2::processPairs (stage, in, out, numPairs, bothLanes);
            return;
        }
#if ROZ_HALFBAND_SSE2
        processPairsWave<bothLanes> (stage, in, out, numPairs);
        return;
#endif
    }
    processPairsOneByOne (stage, in, out, numPairs, bothLanes);
}
} // namespace

void HalfbandStage::processPairs (const double* in, double* out, int numPairs) noexcept
{
    processPairsIn<true> (*this, in, out, numPairs);
}

void HalfbandStage::processPairsFirstLane (const double* in, double* out, int numPairs) noexcept
{
    processPairsIn<false> (*this, in, out, numPairs);
}

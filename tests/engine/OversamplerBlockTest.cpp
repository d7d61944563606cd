// The block forms of the half-band stages and of the oversampler's routines against their plain
// forms: the two-lane step pair by pair, and the up and down steps sample by sample. They must give
// the same bits and leave the same states, for every count, including the short blocks that do not
// fill the wavefront and the stretches into which the oversampler cuts long blocks.
#include "OversamplerTestSupport.h"
#include "engine/Oversampler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace oversampler_test;

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

std::vector<double> noiseSignal (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

// Every state a stage carries from one pair to the next, and its held pair.
void expectSameStages (const HalfbandStage& a, const HalfbandStage& b)
{
    for (int branch = 0; branch < 2; ++branch)
    {
        const AllpassChain& ca = branch == 0 ? *a.branchA : *a.branchB;
        const AllpassChain& cb = branch == 0 ? *b.branchA : *b.branchB;
        for (int s = 0; s < ca.count; ++s)
        {
            const AllpassSection& x = *ca.sections[s];
            const AllpassSection& y = *cb.sections[s];
            EXPECT_TRUE (sameBits (x.prevInLane0, y.prevInLane0) && sameBits (x.prevInLane1, y.prevInLane1) &&
                         sameBits (x.prevOutLane0, y.prevOutLane0) &&
                         sameBits (x.prevOutLane1, y.prevOutLane1))
                << "branch " << branch << " section " << s;
        }
    }
    EXPECT_TRUE (sameBits (a.lastOddInput, b.lastOddInput));
    EXPECT_TRUE (sameBits (a.heldPair[0], b.heldPair[0]) && sameBits (a.heldPair[1], b.heldPair[1]));
}

// The up and down steps written sample by sample on the stages' processPair.
struct PlainOversampler
{
    Oversampler o;

    void upStep (int k, double x, double* pair)
    {
        auto& delay = o.halfSampleDelays[k];
        const double d = (x - delay.y1) * Oversampler::halfSampleCoefficient + delay.x1;
        delay.x1 = x;
        delay.y1 = d;
        pair[0] = d;
        pair[1] = x;
        o.upStages[k].processPair (pair);
    }

    // Up through `steps` steps: one sample in, 2^steps out.
    void up (int steps, int k, double x, double*& out)
    {
        double pair[2];
        upStep (k, x, pair);
        for (double v : pair)
        {
            if (k + 1 == steps)
                *out++ = v;
            else
                up (steps, k + 1, v, out);
        }
    }

    // Down step k of `steps` on the 2^(steps - k) samples at in: step 0 gives the output, the last
    // step reads the pairs of the input.
    double down (int steps, int k, const double* in)
    {
        const int half = 1 << (steps - k - 1);
        const bool last = k + 1 == steps;
        double pair[2] = {last ? in[0] : down (steps, k + 1, in),
                          last ? in[1] : down (steps, k + 1, in + half)};
        o.downStages[k].processPair (pair);
        return pair[0];
    }
};

// Runs a check with the wide (AVX2) block form where the CPU has it, then with the SSE2 form.
template <typename Check>
void forEachVectorWidth (Check&& check)
{
    for (bool wide : {true, false})
    {
        HalfbandStage::setWideVectorsAllowed (wide);
        SCOPED_TRACE (HalfbandStage::wideVectorsInUse() ? "AVX2" : "SSE2");
        check();
    }
    HalfbandStage::setWideVectorsAllowed (true);
}
} // namespace

TEST (HalfbandBlock, PairsAsAWavefrontEqualPairByPair)
{
    forEachVectorWidth (
        []
        {
            // Counts below, at and above the six pairs that fill the wavefront.
            const int counts[] = {1, 2, 5, 6, 7, 11, 64, 301};

            for (bool steep : {true, false})
                for (bool firstLaneOnly : {false, true})
                {
                    HalfbandStage block, plain;
                    block.designHalfband (steep);
                    plain.designHalfband (steep);

                    unsigned seed = 1;
                    for (int n : counts)
                    {
                        const auto in = noiseSignal (2 * (size_t)n, seed++);
                        std::vector<double> out (2 * (size_t)n, 7.0);

                        if (firstLaneOnly)
                            block.processPairsFirstLane (in.data(), out.data(), n);
                        else
                            block.processPairs (in.data(), out.data(), n);

                        for (int k = 0; k < n; ++k)
                        {
                            double pair[2] = {in[2 * (size_t)k], in[2 * (size_t)k + 1]};
                            plain.processPair (pair);
                            const bool same = firstLaneOnly ? sameBits (out[(size_t)k], pair[0])
                                                            : sameBits (out[2 * (size_t)k], pair[0]) &&
                                                                  sameBits (out[2 * (size_t)k + 1], pair[1]);
                            ASSERT_TRUE (same) << n << " pairs, pair " << k;
                        }

                        if (firstLaneOnly)
                        {
                            EXPECT_EQ (out[(size_t)n], 7.0) << "wrote past its " << n << " outputs";
                        }

                        expectSameStages (block, plain);
                    }
                }
        });
}

TEST (OversamplerBlock, RoutinesEqualTheStepsSampleBySample)
{
    forEachVectorWidth (
        []
        {
            // Block sizes that end inside, at and across the oversampler's stretches.
            const int sizes[] = {1, 3, 255, 256, 257, 700, 2};

            for (int factor : {2, 4, 8})
            {
                Oversampler block;
                PlainOversampler plain;
                block.setFactor (factor);
                plain.o.setFactor (factor);
                const int steps = factor == 2 ? 1 : factor == 4 ? 2 : 3;

                unsigned seed = 100;
                for (int n : sizes)
                {
                    const auto in = noiseSignal ((size_t)n, seed++);
                    std::vector<double> up ((size_t)(n * factor)), plainUp ((size_t)(n * factor));
                    block.upsample (&block, in.data(), up.data(), n);

                    double* o = plainUp.data();
                    for (int i = 0; i < n; ++i)
                        plain.up (steps, 0, in[(size_t)i], o);

                    for (size_t i = 0; i < up.size(); ++i)
                        ASSERT_TRUE (sameBits (up[i], plainUp[i]))
                            << factor << "x up, block of " << n << ", sample " << i;

                    // Down again from a different signal, so that the down stages see their own stream.
                    const auto high = noiseSignal ((size_t)(n * factor), seed++);
                    std::vector<double> down ((size_t)n);
                    block.downsample (&block, high.data(), down.data(), n);

                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (
                            sameBits (down[(size_t)i], plain.down (steps, 0, high.data() + i * factor)))
                            << factor << "x down, block of " << n << ", sample " << i;
                }

                for (int k = 0; k < 3; ++k)
                {
                    expectSameStages (block.upStages[k], plain.o.upStages[k]);
                    expectSameStages (block.downStages[k], plain.o.downStages[k]);
                    EXPECT_TRUE (sameBits (block.halfSampleDelays[k].x1, plain.o.halfSampleDelays[k].x1));
                    EXPECT_TRUE (sameBits (block.halfSampleDelays[k].y1, plain.o.halfSampleDelays[k].y1));
                }
            }
        });
}

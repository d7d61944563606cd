/*
 * Checks the allpass section and the chains built from it against closed-form results and against
 * each other. A section can be run one sample at a time, as a pair of lanes, as two pairs in one
 * vector step, or over a float block, and all of these must describe the same filter. The pair and
 * vector forms continue each other's lane state, so the order of their calls matters when a
 * reference is run beside them. Further tests cover the decay into silence and the floating-point
 * mode that constructing a section sets.
 */
#include "OversamplerTestSupport.h"
#include "engine/AllpassChain.h"
#include "engine/HalfbandStage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace oversampler_test;

namespace
{
// Spread from close to 0 to close to 1. The nearer to 1, the longer a section rings.
const double someCoefficients[] = {0.036681502163648017, 0.5, 0.6775400499741616, 0.9878163707328971};
} // namespace

TEST (AllpassSection, TwoLaneStepValuesFromClearedState)
{
    for (double a : someCoefficients)
    {
        AllpassSection s (a);
        double p[2] = {1.0, 0.0};
        s.processPair (p);
        EXPECT_NEAR (p[0], a, 1e-16) << "a = " << a;
        EXPECT_EQ (p[1], 0.0);
        p[0] = p[1] = 0.0;
        s.processPair (p);
        // Second value of the impulse response: the stored input 1 comes through, less a times the
        // previous output a. For a = 0.5 the lane gives 0.5 and then 0.75.
        EXPECT_NEAR (p[0], 1.0 - a * a, 1e-16) << "a = " << a;
        EXPECT_EQ (p[1], 0.0);

        // Lane 1 is the same filter, independent of lane 0.
        s.reset();
        double q[2] = {0.0, 1.0};
        s.processPair (q);
        EXPECT_EQ (q[0], 0.0);
        EXPECT_NEAR (q[1], a, 1e-16);
    }
}

TEST (AllpassSection, ZeroCoefficientIsPureDelay)
{
    AllpassSection s (0.0);
    const auto x = randomSignal (64, 1);

    // Two-lane form: each lane one lane step late.
    for (size_t i = 0; i + 1 < x.size(); i += 2)
    {
        double p[2] = {x[i], x[i + 1]};
        s.processPair (p);
        // At i = 2 the lanes return x[0] and x[1], the pair fed one step before. The first pair
        // meets cleared state and returns zeros.
        EXPECT_EQ (p[0], i >= 2 ? x[i - 2] : 0.0);
        EXPECT_EQ (p[1], i >= 2 ? x[i - 1] : 0.0);
    }

    // One-sample and block forms: the stream two samples late.
    std::vector<float> block (x.begin(), x.end());
    // The same section goes on without a reset after the pair form. The zeros expected at the
    // start therefore also prove that the block form, and the one-sample form below, do not read
    // the lane state.
    s.processFloatBlock (block.data(), static_cast<int> (block.size()));
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = x[i];
        s.processSample (&v);
        const double expected = i >= 2 ? x[i - 2] : 0.0;
        EXPECT_EQ (v, expected);
        EXPECT_EQ (block[i], static_cast<float> (expected));
    }
}

// The one-sample form measured against (a + z^-2) / (1 + a z^-2); the two-lane form, fed the even
// and odd samples of the same stream as its lanes, gives the same stream.
TEST (AllpassSection, OneSampleAndTwoLaneFormsAreTheZMinus2Section)
{
    for (double a : someCoefficients)
    {
        AllpassSection s (a);
        // Long enough for the slowest coefficient: the response shrinks by 0.988 every two
        // samples, so what is cut off after 4096 samples adds up to about 3e-11, far below the
        // tolerance of 1e-9.
        std::vector<double> h (4096, 0.0);
        h[0] = 1.0;
        for (auto& v : h)
            s.processSample (&v);
        for (double f : {0.0, 0.05, 0.13, 0.25, 0.31, 0.4999})
        {
            const auto z2 = std::polar (1.0, -2.0 * 6.283185307179586 * f); // z^-2
            // Two frequencies are easy to check by hand: at f = 0, z^-2 is 1 and the gain is 1; at
            // f = 0.25, z^-2 is -1 and the gain is -1. The magnitude is 1 throughout, and only the
            // phase depends on a.
            const auto expected = (a + z2) / (1.0 + a * z2);
            EXPECT_LT (std::abs (dtft (h, f) - expected), 1e-9) << "a = " << a << ", f = " << f;
        }

        const auto x = randomSignal (2000, 2);
        AllpassSection one (a), two (a);
        for (size_t i = 0; i < x.size(); i += 2)
        {
            double v0 = x[i], v1 = x[i + 1];
            one.processSample (&v0);
            one.processSample (&v1);
            double p[2] = {x[i], x[i + 1]};
            two.processPair (p);
            ASSERT_NEAR (p[0], v0, 1e-14);
            ASSERT_NEAR (p[1], v1, 1e-14);
        }
    }
}

// Block form over a stream against the one-sample form, for a whole six-section chain, with blocks
// of four and with counts that are not multiples of four (handled by a sample-by-sample tail).
TEST (AllpassChain, BlockFormEqualsOneSampleFormWithinFloatRounding)
{
    const auto& set = steepHalfbandCoefficients.branchB;
    const auto x = randomSignal (3000, 3);
    const std::vector<int> fours (x.size() / 4, 4);
    // The zero and negative counts must leave both the samples and the filter state alone. The
    // list repeats until the stream is used up.
    const std::vector<int> mixed = {1, 3, 4, 7, 2, 13, 4, 0, 5, 600, 9, -2, 1};

    for (const auto* sizes : {&fours, &mixed})
    {
        AllpassChain block (set, 6), sample (set, 6);
        std::vector<float> fx (x.begin(), x.end());
        size_t pos = 0;
        for (size_t k = 0; pos < fx.size(); k = (k + 1) % sizes->size())
        {
            // Cuts the last block to what is left of the stream. A negative count passes through
            // on purpose, and the position below then stays where it is.
            const int n = std::min<int> ((*sizes)[k], static_cast<int> (fx.size() - pos));
            block.filterFloatBlock (fx.data() + pos, n);
            pos += static_cast<size_t> (std::max (n, 0));
        }
        double maxError = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            double v = x[i];
            sample.processSample (&sample, &v);
            maxError = std::max (maxError, std::abs (v - fx[i]));
        }
        EXPECT_LT (maxError, 1e-5) << (sizes == &fours ? "blocks of four" : "mixed block sizes");
    }
}

TEST (AllpassChain, PairSimdEqualsPairFormWithinRounding)
{
    const auto& set = steepHalfbandCoefficients.branchB;
    AllpassChain pairs (set, 6), simd (set, 6);
    const auto x = randomSignal (4000, 4);
    for (size_t i = 0; i < x.size(); i += 4)
    {
        double v[4] = {x[i], x[i + 1], x[i + 2], x[i + 3]};
        double p[2] = {x[i], x[i + 1]};
        double q[2] = {x[i + 2], x[i + 3]};
        pairs.processPair (&pairs, p);
        pairs.processPair (&pairs, q);
        // One vector call stands for two successive pair steps: v[0] and v[1] are the earlier
        // pair, v[2] and v[3] the later one.
        simd.processPairSimd (&simd, v);
        ASSERT_NEAR (v[0], p[0], 1e-13) << i;
        ASSERT_NEAR (v[1], p[1], 1e-13) << i;
        ASSERT_NEAR (v[2], q[0], 1e-13) << i;
        ASSERT_NEAR (v[3], q[1], 1e-13) << i;
    }
    // The two forms share the lane states: a plain pair step continues the vector form's stream.
    double p[2] = {0.25, -0.5};
    double q[2] = {0.25, -0.5};
    pairs.processPair (&pairs, p);
    simd.processPair (&simd, q);
    EXPECT_NEAR (p[0], q[0], 1e-13);
    EXPECT_NEAR (p[1], q[1], 1e-13);
}

// Every count's routines against the sections run one after another; counts outside 1..6 too.
TEST (AllpassChain, RoutinesRunEverySectionInOrderForEachCount)
{
    // Eight different values, so that each section leaves its own mark on the result.
    const double coefficients[8] = {0.1, 0.7, 0.3, 0.95, 0.5, 0.2, 0.8, 0.6};
    const auto x = randomSignal (64, 5);
    for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 8})
    {
        AllpassChain chain (coefficients, count);
        ASSERT_EQ (chain.count, count);
        std::vector<std::unique_ptr<AllpassSection>> reference;
        for (int i = 0; i < count; ++i)
            reference.push_back (std::make_unique<AllpassSection> (coefficients[i]));

        std::vector<float> block (x.begin(), x.end()), refBlock (block);
        chain.filterFloatBlock (block.data(), static_cast<int> (block.size()));
        for (auto& s : reference)
            s->processFloatBlock (refBlock.data(), static_cast<int> (refBlock.size()));
        // Compared exactly on purpose. In exact arithmetic allpass sections give the same result
        // in any order, so only the rounding can reveal a changed order. With count 0 the
        // reference does nothing and the block must come back unchanged.
        EXPECT_EQ (block, refBlock) << "count " << count;

        for (size_t i = 0; i < x.size(); i += 4)
        {
            double sample = x[i], refSample = x[i];
            double pair[2] = {x[i], x[i + 1]}, refPair[2] = {x[i], x[i + 1]};
            double v[4] = {x[i], x[i + 1], x[i + 2], x[i + 3]};
            double refV[4] = {x[i], x[i + 1], x[i + 2], x[i + 3]};
            chain.processSample (&chain, &sample);
            chain.filterPair (pair);
            // Runs after filterPair and carries on from the lane state it left. The reference
            // sections must follow the same order, or the streams drift apart.
            chain.processPairSimd (&chain, v);
            for (auto& s : reference)
            {
                s->processSample (&refSample);
                s->processPair (refPair);
            }
            // The vector form shares the lane states, so its reference runs after the pair step.
            for (auto& s : reference)
                s->processPairSimd (refV);
            ASSERT_EQ (sample, refSample) << "count " << count;
            ASSERT_EQ (pair[0], refPair[0]) << "count " << count;
            ASSERT_EQ (pair[1], refPair[1]) << "count " << count;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (v[k], refV[k]) << "count " << count;
        }

        // All the forms have run by now, so the states read below have been in use and must come
        // back to zero.
        chain.reset();
        for (int i = 0; i < count; ++i)
        {
            const AllpassSection& s = *chain.sections[i];
            EXPECT_EQ (s.prevInLane0 + s.prevInLane1 + s.prevOutLane0 + s.prevOutLane1, 0.0);
            EXPECT_EQ (s.inHistory[0] + s.inHistory[2] + s.outHistory[0] + s.outHistory[1], 0.0);
            EXPECT_EQ (s.blockState[0] + s.blockState[1] + s.blockState[2] + s.blockState[3], 0.0f);
        }
    }
}

// With the floating-point unit left to make denormals, the 1e-25 offset alone keeps every output
// and every lane state of a chain either 0 or at least 2^-137 once the input falls silent.
TEST (AllpassChain, SilenceAfterSignalNeverGivesDenormals)
{
    for (const auto* set : {&steepHalfbandCoefficients.branchA, &softHalfbandCoefficients.branchB})
    {
        AllpassChain chain (*set, 6);
        const auto x = randomSignal (256, 6);
        // Must come after the chain: constructing a section turns flush-to-zero on for the thread,
        // which would hide the denormals this test looks for.
        ScopedDenormalsAllowed denormalsAllowed;
        for (size_t i = 0; i < x.size(); i += 2)
        {
            double p[2] = {x[i], x[i + 1]};
            chain.filterPair (p);
        }
        bool allKept = true;
        // Long enough to matter: a section with coefficient 0.988 would shrink by about 10^-210
        // over 40000 steps, passing 2^-137 (about 6e-42) long before the end if nothing held it
        // up. The loop stops at the first value that fails.
        for (int i = 0; i < 40000 && allKept; ++i)
        {
            double p[2] = {0.0, 0.0};
            chain.filterPair (p);
            allKept = zeroOrKept (p[0]) && zeroOrKept (p[1]);
        }
        EXPECT_TRUE (allKept);
        for (int i = 0; i < chain.count; ++i)
        {
            const AllpassSection& s = *chain.sections[i];
            for (double v : {s.prevInLane0, s.prevInLane1, s.prevOutLane0, s.prevOutLane1})
                EXPECT_TRUE (zeroOrKept (v)) << "section " << i << ": " << v;
        }
    }
}

#if defined(__SSE2__)
TEST (AllpassSection, ConstructionSwitchesTheThreadToFlushToZero)
{
    const unsigned saved = _mm_getcsr();
    // Clears the flag first, since sections built earlier on this thread may have left it on and
    // the check would then prove nothing.
    _mm_setcsr (saved & ~static_cast<unsigned> (_MM_FLUSH_ZERO_MASK));
    ASSERT_EQ (_MM_GET_FLUSH_ZERO_MODE(), static_cast<unsigned> (_MM_FLUSH_ZERO_OFF));
    AllpassSection s (0.5);
    EXPECT_EQ (_MM_GET_FLUSH_ZERO_MODE(), static_cast<unsigned> (_MM_FLUSH_ZERO_ON));
    // The mode belongs to the thread, so it is put back for the tests that run after this one.
    _mm_setcsr (saved);
}
#endif

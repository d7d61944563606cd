#include "engine/Oversampler.h"
#include "OversamplerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace oversampler_test;

namespace
{
double product (const double (&coefficients)[6])
{
    double p = 1.0;
    for (double a : coefficients)
        p *= a;
    return p;
}

const double productA = product (steepHalfbandCoefficients.branchA);
const double productB = product (steepHalfbandCoefficients.branchB);

// Upsamples then downsamples x block by block at the Oversampler's factor.
std::vector<double> roundTrip (Oversampler& o, const std::vector<double>& x, int blockSize)
{
    std::vector<double> up (static_cast<size_t> (blockSize * o.factor)), y (x.size());
    for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t> (blockSize))
    {
        const int n = std::min (blockSize, static_cast<int> (x.size() - pos));
        o.upsample (&o, x.data() + pos, up.data(), n);
        o.downsample (&o, up.data(), y.data() + pos, n);
    }
    return y;
}

template <typename Visit>
void forEachSection (Oversampler& o, Visit&& visit)
{
    for (auto* stages : {o.upStages, o.downStages})
        for (int k = 0; k < 3; ++k)
            for (auto* chain : {stages[k].branchA, stages[k].branchB})
                for (int i = 0; i < chain->count; ++i)
                    visit (*chain->sections[i]);
}

bool chainsAreClear (Oversampler& o)
{
    bool clear = true;
    forEachSection (o,
                    [&] (const AllpassSection& s)
                    {
                        clear = clear && s.prevInLane0 == 0.0 && s.prevInLane1 == 0.0 &&
                                s.prevOutLane0 == 0.0 && s.prevOutLane1 == 0.0;
                    });
    return clear;
}
} // namespace

TEST (Oversampler, ImpulseThroughTwoTimesUpAndDown)
{
    const double c = 0.33333333;
    Oversampler o;
    o.setFactor (2);
    const double impulse[2] = {1.0, 0.0};
    double up[4];
    o.upsample (&o, impulse, up, 2);
    EXPECT_NEAR (up[0], c * productA / 2.0, 1e-17);
    EXPECT_NEAR (up[1], (productA + c * productB) / 2.0, 1e-17);

    Oversampler d1, d2;
    d1.setFactor (2);
    d2.setFactor (2);
    const double first[4] = {1.0, 0.0, 0.0, 0.0};
    const double second[4] = {0.0, 1.0, 0.0, 0.0};
    double out1[2], out2[2];
    d1.downsample (&d1, first, out1, 2);
    d2.downsample (&d2, second, out2, 2);
    EXPECT_NEAR (out1[0], productA / 2.0, 1e-17);
    EXPECT_EQ (out2[0], 0.0);
    EXPECT_NEAR (out2[1], productB / 2.0, 1e-17);
}

TEST (Oversampler, SetFactorInstallsTheFactorAndAnInvalidOneMeansOne)
{
    struct Case
    {
        int requested, factor;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {3, 1}, {0, 1}, {16, 1}, {-2, 1}};
    const auto x = randomSignal (16, 8);
    for (const auto& c : cases)
    {
        Oversampler o;
        o.setFactor (c.requested);
        EXPECT_EQ (o.factor, c.factor) << "setFactor (" << c.requested << ")";
        if (c.factor == 1)
        {
            std::vector<double> up (x.size()), down (x.size());
            o.upsample (&o, x.data(), up.data(), 16);
            o.downsample (&o, up.data(), down.data(), 16);
            EXPECT_EQ (up, x);
            EXPECT_EQ (down, x);
        }
    }
}

TEST (Oversampler, ZeroOrNegativeCountsTouchNothing)
{
    for (int factor : {1, 2, 4, 8})
    {
        Oversampler o;
        o.setFactor (factor);
        const double in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        double out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        float fin[2] = {1.0f, 2.0f}, fout[4] = {9, 9, 9, 9};
        for (int n : {0, -1})
        {
            o.upsample (&o, in, out, n);
            o.downsample (&o, in, out, n);
            o.upsampleFloat (&o, fin, fout, n);
        }
        for (double v : out)
            EXPECT_EQ (v, 9.0);
        for (float v : fout)
            EXPECT_EQ (v, 9.0f);
    }
}

// Setting the factor already in use between two blocks leaves the stream bit-identical.
TEST (Oversampler, SetFactorWithTheCurrentFactorDisturbsNothing)
{
    const auto x = randomSignal (512, 9);
    for (int factor : {2, 4, 8})
    {
        Oversampler plain, touched;
        plain.setFactor (factor);
        touched.setFactor (factor);
        const auto expected = roundTrip (plain, x, 512);

        std::vector<double> first (x.begin(), x.begin() + 256), second (x.begin() + 256, x.end());
        auto y = roundTrip (touched, first, 256);
        touched.setFactor (factor);
        const auto y2 = roundTrip (touched, second, 256);
        y.insert (y.end(), y2.begin(), y2.end());
        EXPECT_EQ (std::memcmp (y.data(), expected.data(), y.size() * sizeof (double)), 0)
            << "factor " << factor;
    }
}

// A change of factor clears the twelve chains and nothing else: the half-sample allpasses and the
// stages' last odd inputs carry into the first block at the new factor.
TEST (Oversampler, ChangeOfFactorClearsOnlyTheChainSections)
{
    Oversampler o;
    o.setFactor (8);
    roundTrip (o, randomSignal (64, 10), 64);
    ASSERT_FALSE (chainsAreClear (o));

    Oversampler::HalfSampleDelay delays[3];
    double lastOdd[6];
    for (int k = 0; k < 3; ++k)
    {
        delays[k] = o.halfSampleDelays[k];
        lastOdd[k] = o.upStages[k].lastOddInput;
        lastOdd[3 + k] = o.downStages[k].lastOddInput;
        ASSERT_NE (delays[k].y1, 0.0);
        ASSERT_NE (lastOdd[3 + k], 0.0);
    }

    o.setFactor (2);
    EXPECT_TRUE (chainsAreClear (o));
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (o.halfSampleDelays[k].x1, delays[k].x1);
        EXPECT_EQ (o.halfSampleDelays[k].y1, delays[k].y1);
        EXPECT_EQ (o.upStages[k].lastOddInput, lastOdd[k]);
        EXPECT_EQ (o.downStages[k].lastOddInput, lastOdd[3 + k]);
    }

    // The first sample after the change starts from the kept half-sample state: with the chains
    // clear, the first output is branch A's product times the delayed sample, halved, plus
    // branch B on the kept odd input.
    const double x = 0.5;
    double up[2];
    o.upsample (&o, &x, up, 1);
    const double d = (x - delays[0].y1) * 0.33333333 + delays[0].x1;
    EXPECT_NEAR (up[0], (productA * d + productB * lastOdd[0]) / 2.0, 1e-15);
}

TEST (Oversampler, ConstantOneSettlesToOneThroughEveryFactor)
{
    for (int factor : {2, 4, 8})
    {
        Oversampler o;
        o.setFactor (factor);
        const std::vector<double> ones (4096, 1.0);
        std::vector<double> up (ones.size() * static_cast<size_t> (factor)), down (ones.size());
        o.upsample (&o, ones.data(), up.data(), 4096);
        o.downsample (&o, up.data(), down.data(), 4096);
        double worstUp = 0.0, worstDown = 0.0;
        for (size_t i = 3000 * static_cast<size_t> (factor); i < up.size(); ++i)
            worstUp = std::max (worstUp, std::abs (up[i] - 1.0));
        for (size_t i = 3000; i < down.size(); ++i)
            worstDown = std::max (worstDown, std::abs (down[i] - 1.0));
        EXPECT_LT (worstUp, 1e-13) << "factor " << factor;
        EXPECT_LT (worstDown, 1e-13) << "factor " << factor;
    }
}

// Up then down reproduces a band-limited signal delayed. The delay is the round trip's group delay
// at low frequencies, measured from its impulse response (in host-rate samples): the half-sample
// allpass, the half-band filters going up and the half-band filters going down. To regenerate the
// delays after an intended change of the filters, print `delay` below with four decimals.
TEST (Oversampler, RoundTripReproducesABandLimitedSignalDelayed)
{
    struct Case
    {
        int factor;
        double delay;
    };
    const Case cases[] = {{2, 4.4717}, {4, 7.0891}, {8, 8.3978}};
    constexpr double twoPi = 6.283185307179586;

    for (const auto& c : cases)
    {
        Oversampler probe;
        probe.setFactor (c.factor);
        std::vector<double> impulse (8192, 0.0);
        impulse[0] = 1.0;
        const auto h = roundTrip (probe, impulse, 1024);
        double sum = 0.0, moment = 0.0;
        for (size_t k = 0; k < h.size(); ++k)
        {
            sum += h[k];
            moment += static_cast<double> (k) * h[k];
        }
        const double delay = moment / sum;
        EXPECT_NEAR (delay, c.delay, 1e-4) << "factor " << c.factor;

        // Three tones up to 0.02 of the host rate.
        auto signal = [&] (double t)
        {
            return 0.5 * std::sin (twoPi * 0.0031 * t) + 0.3 * std::sin (twoPi * 0.0117 * t + 1.0) +
                   0.2 * std::sin (twoPi * 0.0193 * t + 2.0);
        };
        std::vector<double> x (6000);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = signal (static_cast<double> (n));
        Oversampler o;
        o.setFactor (c.factor);
        const auto y = roundTrip (o, x, 480);
        double worst = 0.0;
        for (size_t n = 2000; n < y.size(); ++n)
            worst = std::max (worst, std::abs (y[n] - signal (static_cast<double> (n) - delay)));
        EXPECT_LT (worst, 1e-3) << "factor " << c.factor;
    }
}

// With denormals left on, as on an audio thread that never built a section, a signal followed by
// silence leaves no denormal in any output or any state of the double path.
TEST (Oversampler, SilenceAfterSignalLeavesNoDenormal)
{
    for (int factor : {2, 8})
    {
        Oversampler o;
        o.setFactor (factor);
        ScopedDenormalsAllowed denormalsAllowed;
        roundTrip (o, randomSignal (2048, 11), 256);

        const std::vector<double> silence (256, 0.0);
        std::vector<double> up (silence.size() * static_cast<size_t> (factor)), down (silence.size());
        bool outputsKept = true;
        for (int block = 0; block < 100; ++block)
        {
            o.upsample (&o, silence.data(), up.data(), 256);
            o.downsample (&o, up.data(), down.data(), 256);
            for (double v : up)
                outputsKept = outputsKept && !isDenormal (v);
            for (double v : down)
                outputsKept = outputsKept && !isDenormal (v);
        }
        EXPECT_TRUE (outputsKept) << "factor " << factor;

        bool statesKept = true;
        forEachSection (o,
                        [&] (const AllpassSection& s)
                        {
                            for (double v : {s.prevInLane0, s.prevInLane1, s.prevOutLane0, s.prevOutLane1})
                                statesKept = statesKept && zeroOrKept (v);
                        });
        for (int k = 0; k < 3; ++k)
            for (const HalfbandStage* stage : {&o.upStages[k], &o.downStages[k]})
                statesKept = statesKept && !isDenormal (stage->lastOddInput) &&
                             !isDenormal (stage->heldPair[0]) && !isDenormal (stage->heldPair[1]);
        for (const auto& delay : o.halfSampleDelays)
            statesKept = statesKept && !isDenormal (delay.x1) && !isDenormal (delay.y1);
        for (const auto& pair : o.workPairs)
            statesKept = statesKept && !isDenormal (pair[0]) && !isDenormal (pair[1]);
        EXPECT_TRUE (statesKept) << "factor " << factor;
    }
}

// The single-precision 2x up path equals the double path within float rounding, for any counts:
// odd, single samples, and more than 2048 (which the path works in stretches); and it writes
// exactly 2 x numSamples floats.
TEST (Oversampler, FloatTwoTimesUpMatchesDoublePathForAnyCount)
{
    const auto x = randomSignal (12000, 12, 0.9);
    Oversampler reference;
    reference.setFactor (2);
    std::vector<double> expected (2 * x.size());
    reference.upsample (&reference, x.data(), expected.data(), static_cast<int> (x.size()));

    Oversampler o;
    o.setFactor (2);
    std::vector<float> fx (x.begin(), x.end());
    std::vector<float> out (2 * x.size() + 1, 99.0f); // guard value at the end
    const int sizes[] = {1, 3, 2048, 2049, 5000, 7, 0};
    size_t pos = 0;
    for (size_t k = 0; pos < fx.size(); k = (k + 1) % std::size (sizes))
    {
        const int n = std::min (sizes[k], static_cast<int> (fx.size() - pos));
        o.upsampleFloat (&o, fx.data() + pos, out.data() + 2 * pos, n);
        pos += static_cast<size_t> (n);
    }
    EXPECT_EQ (out.back(), 99.0f);
    double worst = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max (worst, std::abs (out[i] - expected[i]));
    EXPECT_LT (worst, 1e-5);
}

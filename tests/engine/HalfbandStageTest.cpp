#include "engine/HalfbandStage.h"
#include "OversamplerTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

using namespace oversampler_test;

namespace
{
std::vector<double> impulseResponse (HalfbandStage& stage, size_t length)
{
    std::vector<double> h (length, 0.0);
    h[0] = 1.0;
    for (size_t i = 0; i + 1 < length; i += 2)
        stage.processPair (&h[i]);
    return h;
}

std::string shortest (double v)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), v);
    return std::string (text, result.ptr);
}
} // namespace

// Each stored double, printed in its shortest round-trip form, is the decimal of the design table;
// section k of a branch holds row k.
TEST (HalfbandStage, DesignInstallsTheTwoCoefficientSets)
{
    const char* const steepA[] = {"0.036681502163648017", "0.2746317593794541", "0.5610989697879195",
                                  "0.769741833862266",    "0.8922608180038789", "0.962094548378084"};
    const char* const steepB[] = {"0.13654762463195771", "0.42313861743656667", "0.6775400499741616",
                                  "0.839889624849638",   "0.9315419599631839",  "0.9878163707328971"};
    const char* const softA[] = {"0.01677466677723562", "0.13902148819717805", "0.3325011117394731",
                                 "0.53766105314488",    "0.7214184024215805",  "0.8821858402078155"};
    const char* const softB[] = {"0.06501319274445962", "0.23094129990840923", "0.4364942348420355",
                                 "0.6329609551399348",  "0.8037808679411123",  "0.9599687404800694"};
    for (bool steep : {true, false})
    {
        HalfbandStage stage;
        stage.designHalfband (steep);
        ASSERT_EQ (stage.branchA->count, 6);
        ASSERT_EQ (stage.branchB->count, 6);
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ (shortest (stage.branchA->sections[k]->a), (steep ? steepA : softA)[k]) << k;
            EXPECT_EQ (shortest (stage.branchB->sections[k]->a), (steep ? steepB : softB)[k]) << k;
        }
    }
}

// The response of the two-lane step, measured from its impulse response: passband ripple, stopband
// floor, the -3.01 dB point at a quarter of the rate and unit gain at DC.
TEST (HalfbandStage, MeasuredFrequencyResponseMeetsTheDesign)
{
    struct Case
    {
        bool steep;
        double passEdge, stopEdge, minAttenuationDb;
    };
    const Case cases[] = {{true, 0.245, 0.255, 103.9}, {false, 0.225, 0.275, 159.5}};

    for (const auto& c : cases)
    {
        HalfbandStage stage;
        stage.designHalfband (c.steep);
        // The slowest pole lies at radius sqrt(0.988) per sample: after 16384 samples the
        // response is far below double rounding, so the truncated DFT is the filter's response.
        const auto h = impulseResponse (stage, 16384);
        double tail = 0.0;
        for (size_t n = h.size() - 256; n < h.size(); ++n)
            tail = std::max (tail, std::abs (h[n]));
        ASSERT_LT (tail, 1e-30);

        double dc = 0.0;
        for (double v : h)
            dc += v;
        EXPECT_NEAR (dc, 1.0, 1e-13);

        double worstRippleDb = 0.0;
        for (int i = 0; i <= 1000; ++i)
        {
            const double f = c.passEdge * i / 1000.0;
            worstRippleDb = std::max (worstRippleDb, std::abs (dB (std::abs (dtft (h, f)))));
        }
        EXPECT_LT (worstRippleDb, 1e-9) << (c.steep ? "steep" : "soft") << ": " << worstRippleDb << " dB";

        double worstStopDb = -1000.0;
        for (int i = 0; i <= 2000; ++i)
        {
            const double f = c.stopEdge + (0.5 - c.stopEdge) * i / 2000.0;
            worstStopDb = std::max (worstStopDb, dB (std::abs (dtft (h, f))));
        }
        EXPECT_LT (worstStopDb, -c.minAttenuationDb)
            << (c.steep ? "steep" : "soft") << ": " << worstStopDb << " dB";
        EXPECT_GT (worstStopDb, -c.minAttenuationDb - 1.0) << "the floor is the design's, not lower";

        EXPECT_NEAR (dB (std::abs (dtft (h, 0.25))), -3.0103, 1e-3);
    }
}

TEST (HalfbandStage, ConstantSettlesToOneInBothLanes)
{
    HalfbandStage stage;
    stage.designHalfband (true);
    double p[2] = {1.0, 1.0};
    for (int i = 0; i < 8000; ++i)
    {
        p[0] = p[1] = 1.0;
        stage.processPair (p);
    }
    EXPECT_NEAR (p[0], 1.0, 1e-14);
    EXPECT_NEAR (p[1], 1.0, 1e-14);
}

// Branch B's first lane after a reset still receives the odd sample from before it: with the
// chains cleared, its output is that sample times the product of branch B's coefficients.
TEST (HalfbandStage, ResetClearsTheChainsButNotTheLastOddInput)
{
    HalfbandStage stage;
    stage.designHalfband (true);
    double p[2] = {0.3, 0.8};
    stage.processPair (p);
    stage.reset();
    EXPECT_EQ (stage.lastOddInput, 0.8);

    double productB = 1.0;
    for (double a : steepHalfbandCoefficients.branchB)
        productB *= a;
    double q[2] = {0.0, 0.0};
    stage.processPair (q);
    EXPECT_NEAR (q[0], 0.8 * productB * 0.5, 1e-17);
    EXPECT_EQ (q[1], 0.0);
}

// The single-precision block path is the same filter as the two-lane path, within float rounding,
// whatever the block sizes: multiples of four, odd counts, and blocks longer than the 4096-float
// copies. Counts of 0 or less touch nothing (guard values around the block stay).
TEST (HalfbandStage, FloatBlockPathMatchesPairPathForAnyBlockSize)
{
    const auto x = randomSignal (20000, 7);
    std::vector<double> reference (x);
    {
        HalfbandStage stage;
        stage.designHalfband (true);
        for (size_t i = 0; i < reference.size(); i += 2)
            stage.processPair (&reference[i]);
    }

    const std::vector<std::vector<int>> splits = {{4}, {4096}, {1, 3, 7, 2, 4097, 0, -5, 9000, 5}};
    for (const auto& split : splits)
    {
        HalfbandStage stage;
        stage.designHalfband (true);
        std::vector<float> y (x.size() + 2, 99.0f); // one guard value each side
        std::copy (x.begin(), x.end(), y.begin() + 1);
        size_t pos = 0;
        for (size_t k = 0; pos < x.size(); k = (k + 1) % split.size())
        {
            const int n = std::min<int> (split[k], static_cast<int> (x.size() - pos));
            stage.processFloatBlock (y.data() + 1 + pos, n);
            pos += static_cast<size_t> (std::max (n, 0));
        }
        EXPECT_EQ (y.front(), 99.0f);
        EXPECT_EQ (y.back(), 99.0f);
        double maxError = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            maxError = std::max (maxError, std::abs (y[i + 1] - reference[i]));
        EXPECT_LT (maxError, 1e-5) << "first block size " << split[0];
    }
}

#include "engine/RcFilters.h"
#include "support/NodalNetwork.h"
#include "support/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
using testsupport::dB;
using testsupport::NodalNetwork;
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// Gain of a prepared filter at f, measured with a unit sine: the filter settles for `settleSeconds`,
// then one DFT bin is taken over 0.1 s (a whole number of periods for every multiple of 10 Hz).
template <typename Filter>
double measureGain (Filter filter, double f, double fs, double settleSeconds)
{
    const auto step = [&filter] (double sample)
    {
        filter.process (sample);
        return sample;
    };
    return std::abs (
        testsupport::sineGain (step, f, fs, std::lround (settleSeconds * fs), std::lround (0.1 * fs)));
}

// The three networks, drawn from their schematics (not from the coefficient formulas), driven by
// 1 V at `in`.
double fourthOrderNetworkGain (double f)
{
    const Complex s (0.0, 2.0 * pi * f);
    enum
    {
        gnd,
        in,
        A,
        B,
        M,
        out,
        numNodes
    };
    NodalNetwork net (numNodes);
    net.voltageSource (in, 1.0);
    net.capacitor (in, A, 22e-9, s);
    net.capacitor (A, B, 22e-9, s);
    net.capacitor (B, M, 22e-9, s);
    net.capacitor (M, out, 22e-9, s);
    net.resistor (A, gnd, 2.2e3);
    net.resistor (B, gnd, 22e3);
    net.resistor (in, M, 100e3);
    net.resistor (out, gnd, 100e3);
    return std::abs (net.solve()[out]);
}

double thirdOrderANetworkGain (double f)
{
    const Complex s (0.0, 2.0 * pi * f);
    enum
    {
        gnd,
        in,
        P,
        X,
        Y,
        follower,
        numNodes
    };
    NodalNetwork net (numNodes);
    net.voltageSource (in, 1.0);
    net.resistor (in, P, 10e3);
    net.resistor (P, gnd, 22e3);
    net.resistor (P, X, 22e3);
    net.admittance (X, gnd, 1.0 / (10e3 + 1.0 / (s * 47e-9)));
    net.resistor (X, Y, 22e3);
    net.capacitor (X, follower, 10e-9, s); // C1 to the op-amp output
    net.capacitor (Y, gnd, 470e-12, s);
    net.idealOpAmp (Y, follower, follower); // a voltage follower of Y
    return std::abs (net.solve()[follower]);
}

double thirdOrderBNetworkGain (double f)
{
    const Complex s (0.0, 2.0 * pi * f);
    enum
    {
        gnd,
        in,
        M,
        N,
        Q,
        out,
        numNodes
    };
    NodalNetwork net (numNodes);
    net.voltageSource (in, 1.0);
    net.capacitor (in, M, 22e-9, s);
    net.capacitor (M, N, 47e-9, s);
    net.resistor (M, gnd, 6.2e3);
    net.resistor (in, N, 22e3);
    net.resistor (N, Q, 33e3);
    net.resistor (Q, out, 39e3);
    net.capacitor (out, gnd, 1e-9, s);
    return std::abs (net.solve()[out]);
}

struct MagnitudeRow
{
    double f, fourth, thirdA, thirdB; // dB
};

// Magnitude of the analog prototypes, two decimals: 20 log10 |H(j 2 pi f)| of the three networks'
// transfer functions. SchematicsMatchMagnitudeTable recomputes every entry from the schematics
// above; to regenerate the table, print those values (fourthOrderNetworkGain and the others, in
// dB) with "%.2f".
const MagnitudeRow magnitudeTable[] = {
    {10.0, -17.77, -3.31, -0.03},     {100.0, -10.11, -6.56, -2.61},  {300.0, -13.75, -11.85, -9.61},
    {1000.0, -18.98, -14.43, -6.83},  {3000.0, -4.82, -12.89, -5.87}, {10000.0, -0.65, -22.04, -13.47},
    {30000.0, -0.08, -43.49, -22.69},
};

// The table's two decimals leave up to 0.005 dB of rounding.
constexpr double tableRounding = 0.0051;

template <typename Filter>
void expectCoefficients (double sampleRate, const double (&expectedB)[Filter::order + 1],
                         const double (&expectedA)[Filter::order + 1])
{
    Filter filter;
    filter.prepare (sampleRate);
    const double A0 = 1.0 / filter.invA0;
    for (int j = 0; j <= Filter::order; ++j)
    {
        EXPECT_NEAR (filter.b[j] / A0, expectedB[j], 1e-8 * std::abs (expectedB[j])) << "B" << j;
        const double Aj = j == 0 ? A0 : filter.a[j - 1];
        EXPECT_NEAR (Aj / A0, expectedA[j], 1e-8 * std::abs (expectedA[j])) << "A" << j;
    }
}
} // namespace

TEST (RcFilters, CoefficientsAt176400HzDividedByA0)
{
    expectCoefficients<FourthOrderRcFilter> (176400.0,
                                             {0.929601388, -3.71063103, 5.55490444, -3.69631807, 0.922443268},
                                             {1.0, -3.85030484, 5.5537851, -3.55664426, 0.853164006});
    expectCoefficients<ThirdOrderRcFilterA> (176400.0,
                                             {0.00174316779, 0.00176406708, -0.00170136922, -0.00172226851},
                                             {1.0, -2.85329054, 2.7464673, -0.893055158});
    expectCoefficients<ThirdOrderRcFilterB> (176400.0,
                                             {0.0370204064, -0.0363809319, -0.0370120433, 0.036389295},
                                             {1.0, -2.8623141, 2.72924367, -0.866912844});
}

// Cross-check of the table itself: the schematics, solved by nodal analysis, give the same magnitudes.
TEST (RcFilters, SchematicsMatchMagnitudeTable)
{
    for (const auto& row : magnitudeTable)
    {
        EXPECT_NEAR (dB (fourthOrderNetworkGain (row.f)), row.fourth, tableRounding) << row.f << " Hz";
        EXPECT_NEAR (dB (thirdOrderANetworkGain (row.f)), row.thirdA, tableRounding) << row.f << " Hz";
        EXPECT_NEAR (dB (thirdOrderBNetworkGain (row.f)), row.thirdB, tableRounding) << row.f << " Hz";
    }
}

// At 1411200 Hz (8 x 176400) the bilinear transform's frequency warping stays below 0.03 dB up to
// 30 kHz, so every row of the table is followed. 0.3 s of settling is over 50 time constants of the
// slowest pole (27 Hz).
TEST (RcFilters, MeasuredMagnitudeFollowsPrototypeAt1411200Hz)
{
    constexpr double fs = 1411200.0;
    FourthOrderRcFilter fourth;
    ThirdOrderRcFilterA thirdA;
    ThirdOrderRcFilterB thirdB;
    fourth.prepare (fs);
    thirdA.prepare (fs);
    thirdB.prepare (fs);
    for (const auto& row : magnitudeTable)
    {
        EXPECT_NEAR (dB (measureGain (fourth, row.f, fs, 0.3)), row.fourth, 0.05) << row.f << " Hz";
        EXPECT_NEAR (dB (measureGain (thirdA, row.f, fs, 0.3)), row.thirdA, 0.05) << row.f << " Hz";
        EXPECT_NEAR (dB (measureGain (thirdB, row.f, fs, 0.3)), row.thirdB, 0.05) << row.f << " Hz";
    }
}

// At the channel's 176400 Hz the rows up to 3 kHz are followed. 10 kHz and 30 kHz are left out:
// without prewarping they land on analog 10.2 kHz and 33.2 kHz, which is 0.24 dB and 1.8 dB more
// roll-off for ThirdOrderRcFilterA.
TEST (RcFilters, MeasuredMagnitudeFollowsPrototypeAt176400HzUpTo3kHz)
{
    constexpr double fs = 176400.0;
    FourthOrderRcFilter fourth;
    ThirdOrderRcFilterA thirdA;
    ThirdOrderRcFilterB thirdB;
    fourth.prepare (fs);
    thirdA.prepare (fs);
    thirdB.prepare (fs);
    for (const auto& row : magnitudeTable)
    {
        if (row.f > 3000.0)
            continue;
        EXPECT_NEAR (dB (measureGain (fourth, row.f, fs, 0.3)), row.fourth, 0.05) << row.f << " Hz";
        EXPECT_NEAR (dB (measureGain (thirdA, row.f, fs, 0.3)), row.thirdA, 0.05) << row.f << " Hz";
        EXPECT_NEAR (dB (measureGain (thirdB, row.f, fs, 0.3)), row.thirdB, 0.05) << row.f << " Hz";
    }
}

template <typename Filter>
class RcFilterTyped : public ::testing::Test
{
};

template <typename Filter>
struct DcGain;
template <>
struct DcGain<FourthOrderRcFilter>
{
    static constexpr double value = 0.0;
};
template <>
struct DcGain<ThirdOrderRcFilterA>
{
    static constexpr double value = 0.6875;
};
template <>
struct DcGain<ThirdOrderRcFilterB>
{
    static constexpr double value = 1.0;
};

using AllRcFilters = ::testing::Types<FourthOrderRcFilter, ThirdOrderRcFilterA, ThirdOrderRcFilterB>;
TYPED_TEST_SUITE (RcFilterTyped, AllRcFilters);

// Silence is seen as the constant 1e-25; a constant settles at DC gain x input. The fourth-order
// filter blocks DC, so its output decays towards 0: its zero at z = 1 is only as exact as the
// rounding of B0..B4, whose sum cancels to about 5e-8 of A0 + ... + A4 at 176400 Hz (-146 dB).
TYPED_TEST (RcFilterTyped, ConstantInputSettlesAtDcGain)
{
    constexpr double fs = 176400.0;
    const double dcGain = DcGain<TypeParam>::value;
    for (const double input : {0.0, 1.0})
    {
        TypeParam filter;
        filter.prepare (fs);
        double sample = 0.0;
        for (int n = 0; n < 176400; ++n)
        {
            sample = input;
            filter.process (sample);
        }
        const double seen = input + 1e-25;
        if (dcGain == 0.0)
            EXPECT_LT (std::abs (sample), 1e-6 * seen) << "input " << input;
        else
            EXPECT_NEAR (sample, dcGain * seen, 1e-9 * dcGain * seen) << "input " << input;
    }
}

TYPED_TEST (RcFilterTyped, PrepareDependsOnlyOnRateAndClearsHistory)
{
    TypeParam first;
    first.prepare (176400.0);
    const TypeParam prepared = first;

    // Run some signal through, visit another rate, come back.
    for (int n = 0; n < 1000; ++n)
    {
        double sample = std::sin (0.01 * n) + (n % 7 == 0 ? 0.5 : 0.0);
        first.process (sample);
    }
    first.prepare (88200.0);
    EXPECT_NE (std::memcmp (first.b, prepared.b, sizeof (prepared.b)), 0);
    first.prepare (176400.0);

    EXPECT_EQ (std::memcmp (first.b, prepared.b, sizeof (prepared.b)), 0);
    EXPECT_EQ (std::memcmp (first.a, prepared.a, sizeof (prepared.a)), 0);
    EXPECT_EQ (first.invA0, prepared.invA0);
    for (int i = 0; i < TypeParam::order; ++i)
    {
        EXPECT_EQ (first.x[i], 0.0);
        EXPECT_EQ (first.y[i], 0.0);
    }

    // Bit-identical impulse responses from the re-prepared and the fresh filter.
    TypeParam fresh = prepared;
    for (int n = 0; n < 256; ++n)
    {
        double u1 = n == 0 ? 1.0 : 0.0;
        double u2 = u1;
        first.process (u1);
        fresh.process (u2);
        ASSERT_EQ (u1, u2) << "sample " << n;
    }
}

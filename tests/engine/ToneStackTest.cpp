#include "engine/ToneStack.h"
#include "support/FrequencyResponse.h"
#include "support/NodalNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
using cplx = std::complex<double>;
const double pi = std::acos (-1.0);

ToneStack makeToneStack (double bass, double treble, double sampleRate)
{
    ToneStack t;
    t.bass = bass;
    t.treble = treble;
    t.sampleRate = sampleRate;
    t.computeCoefficients();
    return t;
}

// Runs the glide until it switches itself off; returns the number of glide calls that moved
// the coefficients (the final, stopping call not counted).
long settle (ToneStack& t, long limit = 200000)
{
    long moves = 0;
    while (t.glide == &ToneStack::glideCoefficients && moves <= limit)
    {
        t.glide (t);
        if (t.glide == &ToneStack::glideCoefficients)
            ++moves;
    }
    return moves;
}

double relativeError (double actual, double expected)
{
    return std::abs (actual - expected) / std::abs (expected);
}

cplx evaluate (const double* c, cplx x)
{
    cplx r = 0.0;
    for (int k = 6; k >= 0; --k)
        r = r * x + c[k];
    return r;
}

// V(out)/V(in) of the Baxandall network from its element list: nodal analysis over every node
// (in, x, b1, bw, b2, t1, tw, t2, out, inv), with in driven at 1 V and the ideal amplifier driving
// out so as to hold inv at 0 V.
cplx nodalResponse (double bass, double treble, double f)
{
    enum
    {
        gnd,
        in,
        x,
        b1,
        bw,
        b2,
        t1,
        tw,
        t2,
        out,
        inv,
        nodeCount
    };
    const cplx jw (0.0, 2.0 * pi * f);
    const double r1 = (1.0 - treble) * 1e5 + 0.3, r2 = treble * 1e5 + 0.3;
    const double r3 = (1.0 - bass) * 1e5 + 0.3, r4 = bass * 1e5 + 0.3;

    testsupport::NodalNetwork net (nodeCount);
    auto resistor = [&] (int p, int q, double r) { net.resistor (p, q, r); };
    auto capacitor = [&] (int p, int q, double c) { net.capacitor (p, q, c, jw); };

    capacitor (in, x, 1e-7);
    resistor (x, b1, 10000.0);
    resistor (b1, bw, r3);
    capacitor (b1, bw, 2.2e-8);
    resistor (bw, b2, r4);
    capacitor (bw, b2, 2.2e-8);
    resistor (b2, out, 10000.0);
    resistor (bw, inv, 10000.0);
    capacitor (x, t1, 1e-8);
    resistor (t1, tw, r1);
    resistor (tw, t2, r2);
    capacitor (t2, out, 1e-8);
    resistor (tw, inv, 3300.0);
    resistor (out, inv, 1e6);
    capacitor (out, inv, 3.3e-11);

    net.voltageSource (in, 1.0);
    net.idealOpAmp (gnd, inv, out);
    return net.solve()[out];
}

// Response of the settled digital filter at the given frequencies, measured from its impulse
// response (run through the filter's own process routine) and its DTFT at each frequency.
std::vector<cplx> measureResponse (ToneStack& t, const std::vector<double>& freqs, double& tailPeak)
{
    settle (t);
    SixthOrderFilter& f = t.filter;
    f.s1 = f.s2 = f.s3 = f.s4 = f.s5 = f.s6 = 0.0;

    const long length = 1L << 19;
    std::vector<double> impulseResponse ((size_t)length);
    double peak = 0.0;
    tailPeak = 0.0;
    for (long n = 0; n < length; ++n)
    {
        double sample = n == 0 ? 1.0 : 0.0;
        f.process (f, sample);
        impulseResponse[(size_t)n] = sample;
        peak = std::max (peak, std::abs (sample));
        if (n >= length - 4096)
            tailPeak = std::max (tailPeak, std::abs (sample));
    }
    tailPeak /= peak;

    std::vector<cplx> response;
    for (double frequency : freqs)
        response.push_back (testsupport::dtft (impulseResponse, frequency / t.sampleRate));
    return response;
}

using testsupport::dB;

struct Setting
{
    double bass, treble;
};
const Setting settings[] = {{0.5, 0.5}, {1.0, 1.0},  {0.0, 0.0}, {1.0, 0.0},
                            {0.0, 1.0}, {1.0, 0.25}, {0.2, 0.7}};
} // namespace

TEST (ToneStack, ConstructionState)
{
    ToneStack t;
    EXPECT_EQ (t.filter.process, &ToneStack::process);
    EXPECT_EQ (t.glide, &ToneStack::glideCoefficients);
    EXPECT_EQ (t.bass, 0.5);
    EXPECT_EQ (t.treble, 0.5);
    EXPECT_EQ (t.sampleRate, 176400.0);
    EXPECT_EQ (t.glideRate, 0.001);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (t.filter.a[k], 1.0);
        EXPECT_EQ (t.filter.b[k], 1.0);
    }
    for (double c : t.current)
        EXPECT_EQ (c, 0.0);
    EXPECT_EQ (t.filter.s1 + t.filter.s2 + t.filter.s3 + t.filter.s4 + t.filter.s5 + t.filter.s6, 0.0);
    EXPECT_DOUBLE_EQ (t.T, 1.0 / 176400.0);
    EXPECT_DOUBLE_EQ (t.T6, std::pow (1.0 / 176400.0, 6));
}

// Check values are printed to 11 significant digits; 1e-10 relative is twice the rounding.
TEST (ToneStack, AnalogCoefficientsAtDefault)
{
    ToneStack t;
    double A[7], B[7];
    t.analogCoefficients (A, B);
    const double expectedA[7] = {1070000.3,       1.1369991494e4,   26.958639158,    2.0682536980e-2,
                                 6.0373471425e-6, 5.3845223990e-10, 3.3901359902e-16};
    const double expectedB[7] = {
        0.0, -6000.03, -18.896189180, -1.6376438586e-2, -5.2620578932e-6, -5.2394124583e-10, 0.0};
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_LT (relativeError (A[k], expectedA[k]), 1e-10) << "A" << k << " = " << A[k];
        if (expectedB[k] == 0.0)
            EXPECT_EQ (B[k], 0.0) << "B" << k;
        else
            EXPECT_LT (relativeError (B[k], expectedB[k]), 1e-10) << "B" << k << " = " << B[k];
    }
}

// Closed-form extreme coefficients, written from the component values, across pot settings.
TEST (ToneStack, ExtremeCoefficientsMatchClosedForms)
{
    for (const auto& st : settings)
    {
        const ToneStack t = makeToneStack (st.bass, st.treble, 176400.0);
        const double r1 = (1.0 - st.treble) * 1e5 + 0.3, r2 = st.treble * 1e5 + 0.3;
        const double r3 = (1.0 - st.bass) * 1e5 + 0.3, r4 = st.bass * 1e5 + 0.3;
        const double r5 = 3300, r6 = 1e6, r7 = 1e4, r8 = 1e4, r9 = 1e4;
        const double c1 = 2.2e-8, c2 = 1e-7, c3 = 1e-8, c4 = 1e-8, c5 = 3.3e-11, c6 = 2.2e-8;
        const double treblePairs = r1 * r2 + r1 * r5 + r2 * r5;
        const double bassPairs = r7 * r8 + r7 * r9 + r8 * r9;

        double A[7], B[7];
        t.analogCoefficients (A, B);
        const std::string where =
            "bass " + std::to_string (st.bass) + " treble " + std::to_string (st.treble);
        EXPECT_LT (relativeError (A[0], r4 + r6 + r7 + r9), 1e-14) << where;
        EXPECT_LT (relativeError (A[6], c1 * c2 * c3 * c4 * c5 * c6 * r3 * r4 * r6 * treblePairs * bassPairs),
                   1e-13)
            << where;
        EXPECT_LT (relativeError (B[1], -c2 * r6 * (r4 + r9)), 1e-14) << where;
        EXPECT_LT (relativeError (B[5], -c1 * c2 * c3 * c4 * c6 * r3 * r4 * r6 *
                                            (r9 * treblePairs + r2 * bassPairs)),
                   1e-13)
            << where;
        EXPECT_EQ (B[0], 0.0) << where;
        EXPECT_EQ (B[6], 0.0) << where;
        for (int k = 0; k < 7; ++k)
            EXPECT_GT (A[k], 0.0) << where << " A" << k;
    }
}

TEST (ToneStack, PotSectionsAtEndsOfTravel)
{
    const ToneStack cutBoost = makeToneStack (0.0, 1.0, 176400.0);
    EXPECT_DOUBLE_EQ (cutBoost.R1, 0.3);
    EXPECT_DOUBLE_EQ (cutBoost.R2, 100000.3);
    EXPECT_DOUBLE_EQ (cutBoost.R3, 100000.3);
    EXPECT_DOUBLE_EQ (cutBoost.R4, 0.3);

    const ToneStack boostCut = makeToneStack (1.0, 0.0, 176400.0);
    EXPECT_DOUBLE_EQ (boostCut.R1, 100000.3);
    EXPECT_DOUBLE_EQ (boostCut.R2, 0.3);
    EXPECT_DOUBLE_EQ (boostCut.R3, 0.3);
    EXPECT_DOUBLE_EQ (boostCut.R4, 100000.3);
}

// Target rows are printed with 11 significant digits (a0) and 10 decimals (the ratios), so a0 is
// held to 5e-11 relative and each ratio to 6e-11 absolute, just above the printing's rounding.
// The rows are the bilinear transform of the closed-form N(s)/D(s) at those settings and rates.
// To regenerate a row, print makeToneStack (bass, treble, rate).targets: targets[0] with "%.10e",
// then targets[k] / targets[0] with "%.10f" (a1..a6, b0..b6), and only once
// ClosedFormMatchesNodalAnalysis and MeasuredMagnitudeResponse pass, since the row then records
// the code's own output.
TEST (ToneStack, DigitalTargets)
{
    struct Row
    {
        double bass, treble, rate, a0;
        double a[6], b[7];
    };
    const Row rows[] = {
        {0.5,
         0.5,
         176400.0,
         1.2250987428e-13,
         {-4.3025374147, 6.6170195199, -3.4407063398, -1.3546093214, 2.0759466908, -0.5951131348},
         {-0.7981043985, 3.1474634586, -3.8564465424, -0.0883394742, 3.9006188283, -3.0591239844,
          0.7539321127}},
        {0.0,
         1.0,
         88200.0,
         2.3478541924e-16,
         {-1.7967545873, -0.7298556030, 2.6946046473, -0.6389062194, -0.9019880265, 0.3729003795},
         {-6.6923787243, 12.8632062866, 7.1777553438, -25.6666505930, 5.6618379693, 12.8034443064,
          -6.1472145888}},
        {1.0,
         0.25,
         192000.0,
         5.2191543661e-16,
         {-2.2858280332, -0.0873769503, 3.3154396165, -1.5628092529, -1.0420495035, 0.6626241262},
         {-0.5551400778, 1.0866402828, 0.5729312184, -2.1623203571, 0.5085950033, 1.0756800744,
          -0.5263861439}},
    };
    for (const auto& row : rows)
    {
        const ToneStack t = makeToneStack (row.bass, row.treble, row.rate);
        double targets[14];
        ToneStack::directFormCoefficients (t.targets, targets);
        const double a0 = targets[0];
        EXPECT_LT (relativeError (a0, row.a0), 5e-11) << "rate " << row.rate << " a0 = " << a0;
        for (int k = 1; k < 7; ++k)
            EXPECT_NEAR (targets[k] / a0, row.a[k - 1], 6e-11) << "rate " << row.rate << " a" << k;
        double sum = 0.0, alternating = 0.0, scale = 0.0;
        for (int k = 0; k < 7; ++k)
        {
            const double bk = targets[7 + k] / a0;
            EXPECT_NEAR (bk, row.b[k], 6e-11) << "rate " << row.rate << " b" << k;
            sum += bk;
            alternating += (k % 2 == 0 ? bk : -bk);
            scale += std::abs (bk);
        }
        // Zeros at DC and at half the sample rate.
        EXPECT_LT (std::abs (sum), 1e-13 * scale) << "rate " << row.rate;
        EXPECT_LT (std::abs (alternating), 1e-13 * scale) << "rate " << row.rate;
    }
}

// The closed-form N(s)/D(s) against an independent nodal solution of the element list.
TEST (ToneStack, ClosedFormMatchesNodalAnalysis)
{
    for (const auto& st : settings)
    {
        const ToneStack t = makeToneStack (st.bass, st.treble, 176400.0);
        double A[7], B[7];
        t.analogCoefficients (A, B);
        for (double f = 1.0; f < 100000.0; f *= 1.25)
        {
            const cplx jw (0.0, 2.0 * pi * f);
            const cplx closed = evaluate (B, jw) / evaluate (A, jw);
            const cplx nodal = nodalResponse (st.bass, st.treble, f);
            EXPECT_LT (std::abs (closed - nodal), 1e-9 * std::abs (nodal))
                << "bass " << st.bass << " treble " << st.treble << " f " << f << " closed " << closed
                << " nodal " << nodal;
        }
    }
}

// Settled digital filter at 176400 Hz, measured by impulse response + DFT: against the one-decimal
// magnitude table (0.1 dB) and against the nodal analog response at the bilinear transform's
// warped frequency, to 1e-4 dB / 1e-3 degree at every frequency. (A direct form in powers of
// z^-1, whose denominator cancels to about 1e-10 of its coefficients near DC, was 0.002 dB and
// 0.065 degree off at 20 Hz with both pots centred.)
TEST (ToneStack, MeasuredMagnitudeResponse)
{
    const double fs = 176400.0;
    const std::vector<double> freqs = {20.0, 100.0, 1000.0, 10000.0, 20000.0};
    struct Row
    {
        double bass, treble;
        double dB[5];
    };
    const Row rows[] = {
        {0.5, 0.5, {-5.9, -2.5, -0.9, -0.2, -0.2}},
        {1.0, 1.0, {1.1, 6.5, 3.8, 18.0, 19.3}},
        {0.0, 0.0, {-23.1, -14.0, -6.1, -18.7, -19.7}},
        {1.0, 0.0, {1.2, 7.3, -4.9, -18.6, -19.7}},
    };
    for (const auto& row : rows)
    {
        ToneStack t = makeToneStack (row.bass, row.treble, fs);
        double tailPeak = 0.0;
        const auto measured = measureResponse (t, freqs, tailPeak);
        EXPECT_LT (tailPeak, 1e-13) << "impulse response has not decayed";
        for (size_t i = 0; i < freqs.size(); ++i)
        {
            const double warped = fs / pi * std::tan (pi * freqs[i] / fs);
            const cplx analog = nodalResponse (row.bass, row.treble, warped);
            const std::string where = "bass " + std::to_string (row.bass) + " treble " +
                                      std::to_string (row.treble) + " f " + std::to_string (freqs[i]);
            EXPECT_NEAR (dB (measured[i]), row.dB[i], 0.1) << where;
            EXPECT_NEAR (dB (measured[i]), dB (analog), 1e-4) << where;
            EXPECT_NEAR (std::arg (measured[i] / analog) * 180.0 / pi, 0.0, 1e-3) << where;
        }
        if (row.bass == 0.5 && row.treble == 0.5)
        {
            EXPECT_NEAR (std::arg (measured[2]) * 180.0 / pi, -173.0, 1.0);
        }
    }
}

// From all-zero working coefficients the glide settles after about 17,500 samples: the residual
// of the direct form's a3/b3 shrinks by 0.999 per step until it is below 1e-20.
TEST (ToneStack, GlideFromConstructionSettles)
{
    ToneStack t;
    t.glide (t);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (t.current[i], 0.001 * t.targets[i], 1e-15 * std::abs (t.targets[i])) << i;
    for (int k = 1; k < 7; ++k) // already the target ratios after one step
        EXPECT_NEAR (t.filter.a[k], t.targets[k] / t.targets[0], 1e-12 * std::abs (t.filter.a[k])) << k;

    const long moves = 1 + settle (t);
    double direct[14];
    ToneStack::directFormCoefficients (t.targets, direct);
    const double largest = std::max (std::abs (direct[3]), std::abs (direct[10]));
    const long predicted = long (std::ceil (std::log (1e-20 / largest) / std::log (0.999)));
    EXPECT_NEAR (double (moves), double (predicted), 3.0);
    EXPECT_NEAR (double (moves), 17500.0, 100.0);
    EXPECT_EQ (t.glide, &ToneStack::holdCoefficients);
    EXPECT_EQ (t.filter.a[0], 1.0);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (t.filter.a[k], t.current[k] / t.current[0]);
        EXPECT_EQ (t.filter.b[k], t.current[7 + k] / t.current[0]);
    }
    RecordProperty ("glideMoves", int (moves));
}

// From settled settings 1 towards settings 2, after n steps the working coefficients are the blend
// (1 - g) targets1 + g targets2 with g = 1 - 0.999^n; a retarget continues from where they are.
TEST (ToneStack, GlideBlendsAndRetargets)
{
    ToneStack t = makeToneStack (0.5, 0.5, 176400.0);
    settle (t);
    double start[14], first[14];
    std::memcpy (start, t.current, sizeof start);
    t.filter.s3 = 0.25; // a new setting must not touch the states

    t.bass = 1.0;
    t.treble = 0.0;
    t.computeCoefficients();
    EXPECT_EQ (t.glide, &ToneStack::glideCoefficients);
    EXPECT_EQ (t.filter.s3, 0.25);
    std::memcpy (first, t.targets, sizeof first);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (t.current[i], start[i]);

    const int steps = 1000;
    for (int n = 0; n < steps; ++n)
        t.glide (t);
    const double g = 1.0 - std::pow (0.999, steps);
    for (int i = 0; i < 14; ++i)
    {
        const double blend = (1.0 - g) * start[i] + g * first[i];
        EXPECT_NEAR (t.current[i], blend, 1e-12 * std::max (std::abs (start[i]), std::abs (first[i]))) << i;
    }

    // Retarget mid-glide.
    double mid[14];
    std::memcpy (mid, t.current, sizeof mid);
    t.bass = 0.0;
    t.treble = 1.0;
    t.computeCoefficients();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (t.current[i], mid[i]);
    t.glide (t);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (t.current[i], (t.targets[i] - mid[i]) * 0.001 + mid[i]) << i;

    const long moves = settle (t);
    EXPECT_LT (moves, 17700);
    const ToneStack fresh = makeToneStack (0.0, 1.0, 176400.0);
    for (int i = 0; i < 14; ++i)
        EXPECT_LE (std::abs (t.current[i] - fresh.targets[i]), 1e-19) << i;
    EXPECT_EQ (t.filter.s3, 0.25);
}

TEST (ToneStack, RestartAfterSettlingStopsWithoutMoving)
{
    ToneStack t;
    settle (t);
    double before[14], a[7], b[7];
    std::memcpy (before, t.current, sizeof before);
    std::memcpy (a, t.filter.a, sizeof a);
    std::memcpy (b, t.filter.b, sizeof b);

    t.computeCoefficients();
    EXPECT_EQ (t.glide, &ToneStack::glideCoefficients);
    t.glide (t);
    EXPECT_EQ (t.glide, &ToneStack::holdCoefficients);
    EXPECT_EQ (std::memcmp (before, t.current, sizeof before), 0);
    EXPECT_EQ (std::memcmp (a, t.filter.a, sizeof a), 0);
    EXPECT_EQ (std::memcmp (b, t.filter.b, sizeof b), 0);

    // Unusable targets (a rate of 0 gives NaN): the NaN comparison ends the glide at once and the
    // filter keeps running with its last coefficients.
    t.sampleRate = 0.0;
    t.computeCoefficients();
    EXPECT_TRUE (std::isnan (t.targets[3]) && std::isnan (t.targets[10]));
    t.glide (t);
    EXPECT_EQ (t.glide, &ToneStack::holdCoefficients);
    EXPECT_EQ (std::memcmp (before, t.current, sizeof before), 0);
    EXPECT_EQ (std::memcmp (b, t.filter.b, sizeof b), 0);
}

// A new rate starts at that rate's design at once, also in the middle of a glide: current and the
// normalised coefficients take the new targets, the glide is off and the filter restarts from
// cleared states. A new stage (current still zero) glides from zero instead, at any rate.
TEST (ToneStack, SampleRateChangeStartsAtTheNewDesign)
{
    ToneStack fresh;
    fresh.sampleRate = 88200.0;
    fresh.computeCoefficients();
    EXPECT_EQ (fresh.glide, &ToneStack::glideCoefficients);
    for (double c : fresh.current)
        EXPECT_EQ (c, 0.0);

    ToneStack t;
    settle (t);
    t.bass = 0.9;
    t.computeCoefficients();
    for (int n = 0; n < 1000; ++n)
        t.glide (t);
    t.filter.s1 = t.filter.s3 = t.filter.s6 = 0.25;

    t.sampleRate = 88200.0;
    t.computeCoefficients();
    EXPECT_EQ (t.glide, &ToneStack::holdCoefficients);
    const ToneStack design = makeToneStack (0.9, 0.5, 88200.0);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (t.targets[i], design.targets[i]) << i;
        EXPECT_EQ (t.current[i], design.targets[i]) << i;
    }
    EXPECT_EQ (t.filter.a[0], 1.0);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (t.filter.a[k], t.current[k] / t.current[0]) << k;
        EXPECT_EQ (t.filter.b[k], t.current[7 + k] / t.current[0]) << k;
    }
    EXPECT_EQ (t.filter.s1, 0.0);
    EXPECT_EQ (t.filter.s3, 0.0);
    EXPECT_EQ (t.filter.s6, 0.0);

    // At the new rate a knob glides again.
    t.treble = 0.2;
    t.computeCoefficients();
    EXPECT_EQ (t.glide, &ToneStack::glideCoefficients);
    EXPECT_EQ (t.current[3], design.targets[3]);
}

TEST (ToneStack, ZeroInGivesZeroOut)
{
    ToneStack t;
    for (int n = 0; n < 20000; ++n)
    {
        t.glide (t);
        double sample = 0.0;
        t.filter.process (t.filter, sample);
        ASSERT_EQ (sample, 0.0) << n;
    }
}

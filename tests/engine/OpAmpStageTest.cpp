#include "engine/OpAmpStages.h"

#include "support/FailingAllocator.h"
#include "support/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

using testalloc::liveAllocations;

namespace
{
constexpr double fs = 176400.0;
constexpr double pi = 3.14159265358979323846;

struct SettledSine
{
    double largest, smallest;
    double peakReadingDb; // largest settled sample over the amplitude
    double amplitudeDb;   // (largest - smallest) / 2 over the amplitude: the DC offset removed
};

// Runs a sine of the given amplitude through a freshly prepared stage for 0.5 s, then reads the
// next 0.2 s.
template <typename Stage>
SettledSine runSine (double position, double frequency, double amplitude)
{
    Stage stage;
    stage.prepare (fs, position);
    const int settle = static_cast<int> (fs * 0.5);
    const int measure = static_cast<int> (fs * 0.2);
    SettledSine r{-1e300, 1e300, 0.0, 0.0};
    for (int n = 0; n < settle + measure; ++n)
    {
        double x = amplitude * std::sin (2.0 * pi * frequency * n / fs);
        stage.process (x);
        if (n >= settle)
        {
            r.largest = std::max (r.largest, x);
            r.smallest = std::min (r.smallest, x);
        }
    }
    r.peakReadingDb = testsupport::dB (r.largest / amplitude);
    r.amplitudeDb = testsupport::dB ((r.largest - r.smallest) / 2.0 / amplitude);
    return r;
}

double taperedRp (double p)
{
    return (1.0 - p / (p * 0.8888888889 + 0.1111111112)) * 100000.0 + 3300.0;
}

// Analog prototype of the unclipped stage: op-amp A(s) = A0 / (1 + s Rk C3) driving Ro into
// (Rf || C1) in series with (C2 + Rp); the inverting input taps the junction.
double analogGainDb (double C2, double position, double frequency)
{
    using cd = std::complex<double>;
    const cd s (0.0, 2.0 * pi * frequency);
    const double Rk = 1061032.9539459692, C3 = 1e-8, gm = 0.18849555921538755;
    const double Rf = 330000.0, C1 = 2.2e-10, Ro = 100.0, Rp = taperedRp (position);
    const cd A = gm * Rk / (1.0 + s * Rk * C3);
    const cd Z1 = 1.0 / (1.0 / Rf + s * C1);
    const cd Z2 = 1.0 / (s * C2) + Rp;
    const cd beta = Z2 / (Ro + Z1 + Z2);
    const cd amp = A / (1.0 + A * beta);
    return testsupport::dB (amp * (Z1 + Z2) / (Ro + Z1 + Z2));
}

struct GainCase
{
    bool presence;
    double position, frequency, expectedDb;
};

SettledSine run (const GainCase& c, double amplitude)
{
    return c.presence ? runSine<PresenceStage> (c.position, c.frequency, amplitude)
                      : runSine<DriveStage> (c.position, c.frequency, amplitude);
}
} // namespace

TEST (OpAmpStage, PotTaperGivesGainLegResistance)
{
    struct Case
    {
        double position, Rp, tolerance;
    };
    // p' = 0.9999999999 at p = 1 leaves 1e-5 ohm above 3300.
    const Case cases[] = {{0.0, 103300.0, 1e-9}, {0.5, 13300.0, 1e-4}, {1.0, 3300.00001, 1e-7}};
    for (const auto& c : cases)
    {
        PresenceStage presence;
        DriveStage drive;
        presence.prepare (fs, c.position);
        drive.prepare (fs, c.position);
        EXPECT_NEAR (presence.Rp, c.Rp, c.tolerance) << "p = " << c.position;
        EXPECT_NEAR (drive.Rp, c.Rp, c.tolerance) << "p = " << c.position;
        EXPECT_EQ (presence.C2, 1e-8);
        EXPECT_EQ (drive.C2, 1.0);
        EXPECT_DOUBLE_EQ (presence.G2, 2.0 * 1e-8 * fs); // trapezoidal 2 C / T
        EXPECT_DOUBLE_EQ (drive.G2, 1.0 * fs);           // backward Euler C / T
    }
}

// Small-signal gain with a 1 mV sine at 176400 Hz.
//
// The peak reading is the largest settled output sample over 1 mV. It includes the stage's DC
// operating point: the rail curve gives +10.5 uV at 0 V, which the linear prediction does not
// see, so the output settles about +10 uV (Presence) to +140 uV (Drive at pot 1) above 0 V. That
// lifts the peak reading by 0.02 to 0.06 dB over the pure AC gain, and the listed figures match
// the peak reading. The AC gain (largest - smallest) / 2 is checked against the analog
// prototype instead: within 0.03 dB for the trapezoidal Presence stage, within 0.08 dB for the
// backward-Euler Drive stage (whose error grows with f / fs; 0.06 dB at 1 kHz).
TEST (OpAmpStage, SmallSignalGainAt176400Hz)
{
    const GainCase cases[] = {
        {true, 0.0, 1000.0, 11.7},  {true, 0.5, 1000.0, 23.8},  {true, 1.0, 1000.0, 25.7},
        {true, 0.0, 5000.0, 5.8},   {true, 0.5, 5000.0, 20.2},  {true, 1.0, 5000.0, 29.3},
        {false, 0.0, 100.0, 12.5},  {false, 0.5, 100.0, 28.3},  {false, 1.0, 100.0, 40.1},
        {false, 0.0, 1000.0, 11.7}, {false, 0.5, 1000.0, 27.4}, {false, 1.0, 1000.0, 39.1},
    };
    for (const auto& c : cases)
    {
        const auto r = run (c, 1e-3);
        const double analog = analogGainDb (c.presence ? 1e-8 : 1.0, c.position, c.frequency);
        const char* name = c.presence ? "Presence" : "Drive";
        EXPECT_NEAR (r.peakReadingDb, c.expectedDb, 0.1)
            << name << " pot " << c.position << " at " << c.frequency << " Hz";
        EXPECT_NEAR (r.amplitudeDb, analog, c.presence ? 0.03 : 0.08)
            << name << " pot " << c.position << " at " << c.frequency << " Hz, analog " << analog;
        EXPECT_GT (r.largest + r.smallest, 0.0) << "DC operating point above 0 V";
    }
}

// Clipped through the rail curve. The Drive stage's output never leaves the curve's end points.
// The Presence stage's feedback capacitors push current through Ro on fast edges, so its output
// can overshoot the clipped source by some millivolts (a few tens on square-wave edges).
TEST (OpAmpStage, LargeInputStaysNearTheRails)
{
    for (double position : {0.0, 0.5, 1.0})
        for (double frequency : {100.0, 1000.0, 5000.0})
            for (double amplitude : {1.0, 10.0})
            {
                const GainCase c{false, position, frequency, 0.0};
                const auto drive = run (c, amplitude);
                EXPECT_LE (drive.largest, 2.976274 + 1e-9);
                EXPECT_GE (drive.smallest, -2.968113 - 1e-9);

                const auto presence = run ({true, position, frequency, 0.0}, amplitude);
                EXPECT_LE (presence.largest, 2.98 + 0.02) << "pot " << position << " at " << frequency;
                EXPECT_GE (presence.smallest, -2.97 - 0.02) << "pot " << position << " at " << frequency;
                if (amplitude == 10.0 && frequency <= 1000.0) // driven hard into the rails
                {
                    EXPECT_GT (drive.largest, 2.97);
                    EXPECT_GT (presence.largest, 2.97);
                    EXPECT_LT (drive.smallest, -2.96);
                    EXPECT_LT (presence.smallest, -2.96);
                }
            }
}

namespace
{
template <typename Stage>
std::vector<double> sineThrough (Stage& stage, int from, int to)
{
    std::vector<double> out;
    for (int n = from; n < to; ++n)
    {
        double x = 1e-3 * std::sin (2.0 * pi * 1000.0 * n / fs);
        stage.process (x);
        out.push_back (x);
    }
    return out;
}

// A 1 kHz sine runs through a stage at pot p0; at an upward zero crossing after 0.3 s the stage
// is prepared again for p1. Returns the largest sample-to-sample step of the output from there
// on over the largest step of a stage that ran at p1 throughout.
template <typename Stage>
double switchStepRatio (double p0, double p1)
{
    Stage moved, steady;
    moved.prepare (fs, p0);
    steady.prepare (fs, p1);
    const int switchAt = static_cast<int> (fs * 0.3);
    const auto before = sineThrough (moved, 0, switchAt);
    const auto reference = sineThrough (steady, 0, switchAt + 400);
    double last = before.back();
    int n = switchAt;
    for (;;) // run on to the first upward zero crossing, where the new gain adds least
    {
        const double y = sineThrough (moved, n, n + 1)[0];
        ++n;
        const bool crossed = last < 0.0 && y >= 0.0;
        last = y;
        if (crossed)
            break;
    }
    moved.prepare (fs, p1);
    const auto after = sineThrough (moved, n, n + 200);
    double step = std::fabs (after[0] - last), steadyStep = 0.0;
    for (size_t i = 1; i < after.size(); ++i)
        step = std::max (step, std::fabs (after[i] - after[i - 1]));
    for (size_t i = static_cast<size_t> (switchAt); i < reference.size(); ++i)
        steadyStep = std::max (steadyStep, std::fabs (reference[i] - reference[i - 1]));
    return step / steadyStep;
}
} // namespace

TEST (OpAmpStage, PrepareKeepsHistories)
{
    // Preparing again with the same rate and position changes nothing in the output.
    PresenceStage a, b;
    a.prepare (fs, 0.3);
    b.prepare (fs, 0.3);
    const auto head = sineThrough (a, 0, 5000);
    sineThrough (b, 0, 5000);
    b.prepare (fs, 0.3);
    EXPECT_EQ (sineThrough (a, 5000, 6000), sineThrough (b, 5000, 6000));

    // A new position continues from the present capacitor charges: the output steps no more
    // than a few times its steady steps (discharged capacitors would jump 7 to 9 times).
    EXPECT_LT (switchStepRatio<DriveStage> (1.0, 0.0), 1.5);
    EXPECT_LT (switchStepRatio<DriveStage> (0.0, 1.0), 1.5);
    EXPECT_LT (switchStepRatio<PresenceStage> (1.0, 0.0), 3.0);
}

TEST (OpAmpStage, NotANumberReadsTheCurveAtZeroAndDoesNotStick)
{
    // A NaN input makes the prediction NaN; it reads the rail curve at 0 V, so the output and
    // every capacitor history stay finite and the stage carries on normally.
    PresenceStage presence;
    DriveStage drive;
    presence.prepare (fs, 0.5);
    drive.prepare (fs, 0.5);
    sineThrough (presence, 0, 1000);
    sineThrough (drive, 0, 1000);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    double p = nan, d = nan;
    presence.process (p);
    drive.process (d);
    EXPECT_TRUE (std::isfinite (p));
    EXPECT_TRUE (std::isfinite (d));
    EXPECT_NEAR (presence.vAmp, 0.000011, 1e-9);
    EXPECT_NEAR (drive.vAmp, 0.000011, 1e-9);

    for (double y : sineThrough (presence, 1001, 3000))
        ASSERT_TRUE (std::isfinite (y));
    for (double y : sineThrough (drive, 1001, 3000))
        ASSERT_TRUE (std::isfinite (y));
}

TEST (OpAmpStage, TableAllocationFailureThrowsAndLeaksNothing)
{
    // Every allocation of the construction fails in turn: the table record, then its points.
    const int failurePoints =
        forEachAllocationFailure (10,
                                  [] (long k)
                                  {
                                      const auto outcome =
                                          testalloc::runWithFailingAllocation (k, [] { DriveStage stage; });
                                      EXPECT_EQ (outcome.leakedBlocks, 0) << "failing allocation " << k;
                                      return outcome.failed;
                                  });
    EXPECT_EQ (failurePoints, 2);

    // Building and destroying a stage releases both blocks.
    const long liveBefore = liveAllocations.load();
    {
        PresenceStage stage;
        const long liveWithStage = liveAllocations.load();
        EXPECT_EQ (liveWithStage, liveBefore + 2);
    }
    EXPECT_EQ (liveAllocations.load(), liveBefore);
}

#include "engine/BlendNetwork.h"
#include "support/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 176400.0;
constexpr double C = 47e-9;

// The network as the channel sets it up for a Blend position b.
BlendNetwork blendAt (double b, double level)
{
    BlendNetwork net;
    net.R1 = (1.0 - b) * 100000.0;
    net.R2 = b * 100000.0;
    net.R3 = 100000.0;
    net.G = 2.0 * C * fs;
    net.updateTerms();
    net.level = level;
    return net;
}

// Analog wiper voltage for unit dry and wet phasors, from KCL at the wiper with the
// R2 + capacitor branch as one impedance Z:  (dry - W)/R1 = W/R3 + (W - wet)/Z.
Complex analogWiper (double b, double f, Complex dry, Complex wet)
{
    const double R1 = (1.0 - b) * 100000.0, R2 = b * 100000.0, R3 = 100000.0;
    const Complex Z = R2 + 1.0 / (Complex (0.0, 2.0 * pi * f) * C);
    return (dry / R1 + wet / Z) / (1.0 / R1 + 1.0 / R3 + 1.0 / Z);
}

// Complex gain from one input to the returned value, measured with a unit sine on that input
// (the other held at 0) and one DFT bin over 0.1 s (whole periods for multiples of 10 Hz) after 0.2 s of
// settling.
Complex measure (BlendNetwork net, double f, bool driveDry)
{
    const auto step = [&net, driveDry] (double u)
    {
        const double out = driveDry ? net.process (u, 0.0) : net.process (0.0, u);
        EXPECT_DOUBLE_EQ (out, net.level * net.output);
        return out;
    };
    return testsupport::sineGain (step, f, fs, std::lround (0.2 * fs), std::lround (0.1 * fs));
}
} // namespace

// The trapezoidal companion turns the network into the bilinear transform of its analog
// prototype; well below fs the measured response follows the analog one.
TEST (BlendNetwork, FollowsAnalogNetwork)
{
    constexpr double level = 0.5;
    for (const double b : {0.0, 0.3, 0.5})
        for (const double f : {20.0, 70.0, 300.0, 3000.0})
        {
            const Complex dryGain = measure (blendAt (b, level), f, true);
            const Complex wetGain = measure (blendAt (b, level), f, false);
            const Complex dryExpected = level * analogWiper (b, f, 1.0, 0.0);
            const Complex wetExpected = level * analogWiper (b, f, 0.0, 1.0);
            EXPECT_LT (std::abs (dryGain / dryExpected - 1.0), 3e-3)
                << "dry, blend " << b << ", " << f << " Hz";
            EXPECT_LT (std::abs (wetGain / wetExpected - 1.0), 3e-3)
                << "wet, blend " << b << ", " << f << " Hz";
        }
}

TEST (BlendNetwork, BlendAtOnePassesOnlyTheCleanSignal)
{
    BlendNetwork net = blendAt (1.0, 0.37);
    for (int n = 0; n < 2000; ++n)
    {
        const double dry = std::sin (0.013 * n);
        const double wet = (n % 5 == 0 ? 3.0 : -1.0) * std::cos (0.07 * n);
        EXPECT_NEAR (net.process (dry, wet), 0.37 * dry, 1e-15) << "sample " << n;
    }
}

TEST (BlendNetwork, BlendAtZeroWiperIsSeriesNode)
{
    BlendNetwork net = blendAt (0.0, 1.0);
    for (int n = 0; n < 2000; ++n)
    {
        net.process (std::sin (0.013 * n), std::cos (0.07 * n));
        EXPECT_EQ (net.seriesNode, net.output) << "sample " << n;
    }
}

// The coupling capacitor blocks DC: a constant driven input leaves the wiper at 0 in the end.
TEST (BlendNetwork, ConstantWetDecaysToZero)
{
    for (const double b : {0.0, 0.5})
    {
        BlendNetwork net = blendAt (b, 1.0);
        const double first = net.process (0.0, 1.0);
        EXPECT_GT (first, 0.1) << "blend " << b; // the step passes the capacitor at first
        double out = first;
        for (int n = 0; n < 176400; ++n)
            out = net.process (0.0, 1.0);
        EXPECT_LT (std::abs (out), 1e-12) << "blend " << b;
        EXPECT_LT (std::abs (net.seriesNode), 1e-12) << "blend " << b;
    }
}

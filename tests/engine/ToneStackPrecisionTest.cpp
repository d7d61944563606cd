#include "engine/ToneStack.h"
#include "support/ToneStackReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
struct Setting
{
    double bass, treble;
};

void setUp (ToneStack& t, Setting setting, double rate)
{
    t.bass = setting.bass;
    t.treble = setting.treble;
    t.sampleRate = rate;
    t.computeCoefficients();
}

double decibels (double errorEnergy, double signalEnergy)
{
    return 10.0 * std::log10 (errorEnergy / signalEnergy);
}

const double circuitRates[] = {88200.0, 176400.0, 192000.0, 384000.0, 768000.0, 1536000.0, 3072000.0};
} // namespace

// The stage against the same design in 128-bit arithmetic, sample by sample, on plucked bass
// notes: from construction (the glide from zero) at one setting and rate, then a glide to a second
// setting, or a new rate, which starts at its design at once. The error over the whole run must stay below
// -100 dB relative to the signal; the direct form in powers of z^-1 measured -68 dB at 192 kHz,
// -10 dB at 768 kHz and became unstable above it.
TEST (ToneStackPrecision, FollowsTheWideReferenceAtEveryRateAndThroughGlides)
{
    struct Case
    {
        double rate;
        Setting from;
        double nextRate;
        Setting to;
    };
    const std::pair<Setting, Setting> glides[] = {
        {{0.473, 0.273}, {1.0, 1.0}},
        {{0.0, 0.0}, {1.0, 0.0}},
        {{0.0, 1.0}, {0.5, 0.5}},
        {{1.0, 0.0}, {0.0, 1.0}},
    };
    std::vector<Case> cases;
    for (double rate : circuitRates)
        for (const auto& g : glides)
            cases.push_back ({rate, g.first, rate, g.second});
    // A new rate, alone or with a new setting, starts at the new rate's design.
    cases.push_back ({192000.0, {0.473, 0.273}, 768000.0, {0.473, 0.273}});
    cases.push_back ({3072000.0, {1.0, 1.0}, 88200.0, {1.0, 1.0}});
    cases.push_back ({88200.0, {0.0, 1.0}, 3072000.0, {1.0, 0.0}});

    const double segmentSeconds = 0.1;
    for (const auto& c : cases)
    {
        ToneStack t;
        rozTest::ToneStackReference reference;
        setUp (t, c.from, c.rate);
        reference.retarget (t);

        double signal = 0.0, error = 0.0;
        auto run = [&] (double rate, double offset)
        {
            const auto input = rozTest::bassNotes (rate, offset + segmentSeconds);
            for (size_t n = (size_t)(offset * rate); n < input.size(); ++n)
            {
                t.glide (t);
                reference.glide();
                double y = input[n];
                t.filter.process (t.filter, y);
                const double expected = reference.process (input[n]);
                signal += expected * expected;
                error += (y - expected) * (y - expected);
            }
        };
        run (c.rate, 0.0);
        setUp (t, c.to, c.nextRate);
        reference.retarget (t);
        run (c.nextRate, segmentSeconds);

        const double dB = decibels (error, signal);
        EXPECT_LT (dB, -100.0) << c.rate << " Hz bass " << c.from.bass << " treble " << c.from.treble
                               << " to " << c.nextRate << " Hz bass " << c.to.bass << " treble "
                               << c.to.treble;
        EXPECT_GT (signal, 0.0);
    }
}

// Bounded input gives bounded output at every circuit rate a host can ask for, at every pot
// corner: the settled stage's impulse response dies away within a second (its last 4096 samples
// below 1e-12 of its peak) and its absolute sum, the largest output a full-scale input can give,
// stays small (the stage's largest gain is about +19 dB).
TEST (ToneStackPrecision, SettledStageIsStableAtEveryRate)
{
    const double hostRates[] = {44100.0,  48000.0,  88200.0,  96000.0,  176400.0,
                                192000.0, 352800.0, 384000.0, 705600.0, 768000.0};
    const Setting corners[] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}};
    for (double hostRate : hostRates)
        for (int factor : {2, 4})
            for (const auto& corner : corners)
            {
                const double rate = hostRate * factor;
                ToneStack t;
                setUp (t, corner, rate);
                while (t.glide != &ToneStack::holdCoefficients)
                    t.glide (t);

                const long length = (long)rate;
                double peak = 0.0, tail = 0.0, sum = 0.0;
                for (long n = 0; n < length; ++n)
                {
                    double y = n == 0 ? 1.0 : 0.0;
                    t.filter.process (t.filter, y);
                    peak = std::max (peak, std::abs (y));
                    sum += std::abs (y);
                    if (n >= length - 4096)
                        tail = std::max (tail, std::abs (y));
                }
                const std::string where = std::to_string (rate) + " Hz bass " + std::to_string (corner.bass) +
                                          " treble " + std::to_string (corner.treble);
                ASSERT_TRUE (std::isfinite (sum)) << where;
                EXPECT_LT (tail, 1e-12 * peak) << where;
                EXPECT_LT (sum, 100.0) << where;
            }
}

#pragma once

// Helpers shared by the allpass, half-band and oversampler tests.

#include "support/Denormals.h"
#include "support/FrequencyResponse.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <vector>

namespace oversampler_test
{
using testsupport::dB;
using testsupport::dtft;
using testsupport::isDenormal;
using testsupport::ScopedDenormalsAllowed;

// Smallest magnitude that the 1e-25 offset lets through (apart from exact zero).
inline const double smallestKept = std::ldexp (1.0, -137);

inline bool zeroOrKept (double v)
{
    return v == 0.0 || std::abs (v) >= smallestKept;
}

inline std::vector<double> randomSignal (size_t n, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<double> dist (-amplitude, amplitude);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (gen);
    return v;
}
} // namespace oversampler_test

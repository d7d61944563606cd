#pragma once

// Helpers shared by the allpass, half-band and oversampler tests.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace oversampler_test
{
inline bool isDenormal (double v)
{
    return std::fpclassify (v) == FP_SUBNORMAL;
}

// Smallest magnitude that the 1e-25 offset lets through (apart from exact zero).
inline const double smallestKept = std::ldexp (1.0, -137);

inline bool zeroOrKept (double v)
{
    return v == 0.0 || std::abs (v) >= smallestKept;
}

// Turns flush-to-zero and denormals-are-zero off for the scope, as on an audio thread that never
// built a section, so that only the arithmetic protection is at work. Constructing sections inside
// the scope switches flush-to-zero back on, so build first, then open the scope.
// (Without SSE the scope changes nothing.)
class ScopedDenormalsAllowed
{
public:
    ScopedDenormalsAllowed()
    {
#if defined(__SSE2__)
        saved = _mm_getcsr();
        _mm_setcsr (saved & ~0x8040u); // flush-to-zero and denormals-are-zero off
#endif
    }
    ~ScopedDenormalsAllowed()
    {
#if defined(__SSE2__)
        _mm_setcsr (saved);
#endif
    }

private:
    unsigned saved = 0;
};

// The DTFT of h at f (cycles per sample). The phasor is rotated sample by sample and set afresh
// from the exact phase every 64 samples, which keeps its error near 64 rounding steps.
inline std::complex<double> dtft (const std::vector<double>& h, double f)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    const std::complex<double> step = std::polar (1.0, -twoPi * f);
    std::complex<double> sum = 0.0;
    for (size_t start = 0; start < h.size(); start += 64)
    {
        auto phasor = std::polar (1.0, -twoPi * std::fmod (f * static_cast<double> (start), 1.0));
        const size_t end = std::min (h.size(), start + 64);
        for (size_t n = start; n < end; ++n)
        {
            sum += h[n] * phasor;
            phasor *= step;
        }
    }
    return sum;
}

inline double dB (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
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

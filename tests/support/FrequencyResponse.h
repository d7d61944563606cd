#pragma once

// Measuring a response: gain in decibels, the complex gain of a system at one frequency from one
// DFT bin of its answer to a sine, and the DTFT of an impulse response.

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace testsupport
{
inline double dB (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

inline double dB (std::complex<double> gain)
{
    return dB (std::abs (gain));
}

// Complex gain at f (Hz) of a system run at fs, which `process` advances by one sample: input in,
// output out. A unit sine drives it for settleSamples, then one DFT bin of the output is taken over
// windowSamples; a window of whole periods keeps the other frequencies out of the bin.
template <typename Process>
std::complex<double> sineGain (Process&& process, double f, double fs, long settleSamples, long windowSamples)
{
    constexpr double pi = 3.14159265358979323846;
    std::complex<double> bin = 0.0;

    for (long n = 0; n < settleSamples + windowSamples; ++n)
    {
        const double phase = 2.0 * pi * f * (double)n / fs;
        const double out = process (std::sin (phase));

        if (n >= settleSamples)
            bin += out * std::complex<double> (std::cos (phase), -std::sin (phase));
    }

    // A unit sine's bin is -j / 2 per sample; divide it out.
    return 2.0 * bin / (double)windowSamples / std::complex<double> (0.0, -1.0);
}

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
} // namespace testsupport

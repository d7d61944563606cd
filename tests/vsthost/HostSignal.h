#pragma once

#include <cmath>
#include <vector>

// The programme that the VST host plays through the plug-in and that the reference render plays
// through the processor directly: the same stereo input, in the same blocks, at the same rates.
namespace vsthost
{
constexpr double signalRates[] = {44100.0, 48000.0};
constexpr int maxBlockLength = 512;
// Uneven blocks, so that state carried across blocks and a short block are both exercised.
constexpr int blockLengths[] = {512, 512, 300, 512, 97, 512, 512, 512};
constexpr int numSignalChannels = 2;

inline int signalLength()
{
    int total = 0;
    for (int length : blockLengths)
        total += length;
    return total;
}

// A bass note with an overtone on the left; a different, quieter signal on the right.
inline std::vector<std::vector<float>> makeInput (double sampleRate)
{
    const double twoPi = 2.0 * 3.14159265358979323846;
    const int length = signalLength();
    std::vector<std::vector<float>> channels (numSignalChannels, std::vector<float> (size_t (length)));

    for (int n = 0; n < length; ++n)
    {
        const double t = n / sampleRate;
        channels[0][size_t (n)] =
            float (0.4 * std::sin (twoPi * 82.41 * t) + 0.1 * std::sin (twoPi * 1234.5 * t));
        channels[1][size_t (n)] = float (0.05 * std::sin (twoPi * 440.0 * t));
    }

    return channels;
}
} // namespace vsthost

#pragma once

#include <memory>

// Two channels of zero-filled doubles, made once and never copied, resized or reallocated.
// Samples are read and written through getChannels().
class DoubleSampleBuffer
{
public:
    explicit DoubleSampleBuffer (int samplesPerChannel)
        : numSamples (samplesPerChannel)
    {
        // channel 0 first; a failed allocation throws std::bad_alloc and releases what was made
        channel0 = allocateChannel (numSamples);
        channel1 = allocateChannel (numSamples);
        channels.reset (new double* [2] { channel0.get(), channel1.get() });
    }

    DoubleSampleBuffer (const DoubleSampleBuffer&) = delete;
    DoubleSampleBuffer& operator= (const DoubleSampleBuffer&) = delete;

    double* const* getChannels() const noexcept { return channels.get(); }
    double* getChannel (int index) const noexcept { return channels[index]; }
    int getNumSamples() const noexcept { return numSamples; }

private:
    static std::unique_ptr<double[]> allocateChannel (int count)
    {
        return std::unique_ptr<double[]> (new double[(size_t)(count > 0 ? count : 0)]());
    }

    // Destroyed in reverse: the pointer array, then channel 1, then channel 0.
    std::unique_ptr<double[]> channel0;
    std::unique_ptr<double[]> channel1;
    std::unique_ptr<double*[]> channels;
    int numSamples;
};

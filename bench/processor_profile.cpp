// A fixed amount of work for callgrind, whose instruction counts repeat from run to run where
// wall times on a shared machine do not: the processor at 48 kHz on 512-sample stereo blocks of
// noise, Drive at 8, after enough blocks for the tone stack's glide from construction to settle.
//     valgrind --tool=callgrind --toggle-collect='*profiledBlocks*' bench/processor_profile [quality]
// counts the instructions of 100 blocks; divide by 51200 x factor for a figure per oversampled sample.
#include "plugin/ParameterTable.h"
#include "plugin/RozAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;

struct Blocks
{
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
    std::vector<float> noise = std::vector<float> (2 * blockSize);

    void run (RozAudioProcessor& processor, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            buffer.copyFrom (0, 0, noise.data(), blockSize);
            buffer.copyFrom (1, 0, noise.data() + blockSize, blockSize);
            processor.processBlock (buffer, midi);
        }
    }
};

__attribute__ ((noinline)) float profiledBlocks (RozAudioProcessor& processor, Blocks& blocks, int count)
{
    blocks.run (processor, count);
    return blocks.buffer.getSample (0, blockSize - 1);
}
} // namespace

int main (int argc, char** argv)
{
    const int quality = argc > 1 ? std::atoi (argv[1]) : 1;

    RozAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.getParameters()[ParameterIndex::quality]->setValue ((float)quality);
    processor.getParameters()[ParameterIndex::drive]->setValue (0.8f);

    Blocks blocks;
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& s : blocks.noise)
        s = uniform (random);

    blocks.run (processor, 40);
    std::printf ("%g\n", (double)profiledBlocks (processor, blocks, 100));
    return 0;
}

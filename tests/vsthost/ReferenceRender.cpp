// Renders the VST host's programme through the processor directly, with no wrapper: the output
// that the plug-in must give through processReplacing.
//
// Usage: vst_reference_render <output file>; writes, for each rate in order, the two output
// channels one after the other as 32-bit floats.

#include "HostSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <fstream>
#include <memory>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
    const int length = vsthost::signalLength();

    for (double rate : vsthost::signalRates)
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        processor->setPlayConfigDetails (2, 2, rate, vsthost::maxBlockLength);
        processor->prepareToPlay (rate, vsthost::maxBlockLength);

        const auto input = vsthost::makeInput (rate);
        juce::AudioBuffer<float> output (2, length);
        juce::MidiBuffer midi;
        int position = 0;

        for (int blockLength : vsthost::blockLengths)
        {
            juce::AudioBuffer<float> block (2, blockLength);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input[size_t (c)].data() + position, blockLength);

            processor->processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, position, block, c, 0, blockLength);
            position += blockLength;
        }

        processor->releaseResources();

        for (int c = 0; c < 2; ++c)
            file.write (reinterpret_cast<const char*> (output.getReadPointer (c)),
                        std::streamsize (sizeof (float) * size_t (length)));
    }

    return file.good() ? 0 : 1;
}

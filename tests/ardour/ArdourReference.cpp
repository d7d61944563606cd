// Renders a stereo file through the processor directly, as a host would with the given parameter
// values: the output that the plug-in must give when a host plays the same file through it.
//
// Usage: ardour_reference_render <rate> <block length> <input> <output> [index=value ...]
// The files hold the two channels one after the other as 32-bit floats; each value is the
// host's normalised 0..1 value of the parameter with that index, set before the first block.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool readChannels (const char* path, std::vector<float>& samples)
{
    std::ifstream file (path, std::ios::binary);
    if (!file)
        return false;

    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() % (2 * sizeof (float)) != 0)
        return false;

    samples.resize (bytes.size() / sizeof (float));
    std::memcpy (samples.data(), bytes.data(), bytes.size());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s <rate> <block length> <input> <output> [index=value ...]\n",
                      argv[0]);
        return 2;
    }

    const double rate = std::atof (argv[1]);
    const int blockLength = std::atoi (argv[2]);
    std::vector<float> input;

    if (rate <= 0.0 || blockLength <= 0 || !readChannels (argv[3], input))
    {
        std::fprintf (stderr, "bad rate, block length or input file\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto& parameters = processor->getParameters();

    for (int a = 5; a < argc; ++a)
    {
        const std::string setting (argv[a]);
        const auto equals = setting.find ('=');
        const int index = equals == std::string::npos ? -1 : std::atoi (setting.substr (0, equals).c_str());

        if (index < 0 || index >= parameters.size())
        {
            std::fprintf (stderr, "bad parameter setting '%s'\n", argv[a]);
            return 2;
        }

        // What the VST 2.4 wrapper does with the host's setParameter.
        parameters[index]->setValue (std::strtof (setting.c_str() + equals + 1, nullptr));
    }

    processor->setPlayConfigDetails (2, 2, rate, blockLength);
    processor->prepareToPlay (rate, blockLength);

    const int length = int (input.size() / 2);
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> block (2, blockLength);
    juce::MidiBuffer midi;

    for (int position = 0; position < length; position += blockLength)
    {
        const int n = juce::jmin (blockLength, length - position);
        block.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input.data() + c * length + position, n);

        processor->processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            std::memcpy (output.data() + c * length + position, block.getReadPointer (c),
                         sizeof (float) * size_t (n));
    }

    processor->releaseResources();

    std::ofstream file (argv[4], std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (output.data()),
                std::streamsize (sizeof (float) * output.size()));
    return file.good() ? 0 : 1;
}

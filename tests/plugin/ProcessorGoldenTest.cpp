// Golden renders: a fixed signal through the whole processor at both qualities, three host rates
// and four block sizes, with parameter changes between blocks, compared bit for bit with
// checksums of the output. Any change to the engine that is meant to leave the sound alone
// (a faster form of the same arithmetic) must keep every checksum.
//
// The checksums are a 64-bit FNV-1a hash of the bit patterns of every output float, both
// channels, sample by sample. They were produced by this test (RelWithDebInfo, GCC, x86-64) on
// the code before any speed work, and again by each change meant to alter the sound, which
// regenerates them in its own commit:
//     ROZ_PRINT_GOLDEN=1 build/tests/plugin_tests --gtest_filter='*ProcessorGolden*'
// prints one table row per case; paste the rows over goldenCases below.
#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace rozTest;

namespace
{
struct GoldenCase
{
    int quality;
    double rate;
    int blockSize;
    uint64_t hash;
};

// clang-format off
constexpr GoldenCase goldenCases[] = {
    {0, 44100.0, 1, 0x5f84a962e6e62089ull},
    {0, 44100.0, 37, 0x8b99081bf5a0d08dull},
    {0, 44100.0, 512, 0xc88a3c548b7339cdull},
    {0, 44100.0, 8193, 0x99ce971c7d3df085ull},
    {0, 48000.0, 1, 0xa2fd506a5f17ffd5ull},
    {0, 48000.0, 37, 0xfe7473f30e647851ull},
    {0, 48000.0, 512, 0xed0c88649250cb79ull},
    {0, 48000.0, 8193, 0xa83a308287698585ull},
    {0, 96000.0, 1, 0xed55d0ecdb5a2931ull},
    {0, 96000.0, 37, 0xa5c90a9e59aa8005ull},
    {0, 96000.0, 512, 0x2133cf6186b0dce1ull},
    {0, 96000.0, 8193, 0xca407f8e48747291ull},
    {1, 44100.0, 1, 0x5f9e4c0bb879fd1dull},
    {1, 44100.0, 37, 0x37701299e6a1534dull},
    {1, 44100.0, 512, 0x5bb0f775e7a7d331ull},
    {1, 44100.0, 8193, 0xe2bb2adfaac2ad05ull},
    {1, 48000.0, 1, 0x7228bc01d660032dull},
    {1, 48000.0, 37, 0x214eafe11125d7e5ull},
    {1, 48000.0, 512, 0x3c86d8fdf392e621ull},
    {1, 48000.0, 8193, 0x7b38c976ff4288ddull},
    {1, 96000.0, 1, 0x86a9dfa1fae6f449ull},
    {1, 96000.0, 37, 0x67abda4916661001ull},
    {1, 96000.0, 512, 0x807276222afa9ce9ull},
    {1, 96000.0, 8193, 0xa72ae14afff23c11ull},
};
// clang-format on

constexpr int renderLength = 5 * 8193;

// Exactly representable samples from an integer generator (no library maths), so the signal is
// the same on every machine: noise whose level steps from loud to quiet to silence and back,
// the silence long enough for the filters' states to decay towards the denormal range.
std::vector<float> goldenSignal()
{
    std::vector<float> signal ((size_t)renderLength);
    uint32_t state = 0x2545f491u;

    for (int i = 0; i < renderLength; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float unit = (float)((int32_t)state >> 8) * (1.0f / 8388608.0f); // [-1, 1)
        const float level = i < 14000 ? 0.9f : i < 22000 ? 0.02f : i < 27000 ? 0.0f : 0.5f;
        signal[(size_t)i] = unit * level;
    }

    return signal;
}

// A parameter change from the host, applied before the first block that starts at or after
// `position`.
struct Change
{
    int position;
    int index;
    float normalised;
};

uint64_t render (int quality, double rate, int blockSize)
{
    auto processor = makeProcessor (2, 2, rate);
    setFromHost (*processor, ParameterIndex::quality, (float)quality);
    setFromHost (*processor, ParameterIndex::blend, 0.4f);

    // Drive up, the tone stack's Low and High to new settings (it glides there), the other
    // quality, then Drive down with Presence and Level.
    const Change changes[] = {
        {5000, ParameterIndex::drive, 0.8f},   {12000, ParameterIndex::bass, 0.15f},
        {12000, ParameterIndex::treble, 0.9f}, {20000, ParameterIndex::quality, (float)(1 - quality)},
        {30000, ParameterIndex::drive, 0.3f},  {30000, ParameterIndex::presence, 0.75f},
        {30000, ParameterIndex::output, 0.6f},
    };

    const auto signal = goldenSignal();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t nextChange = 0;
    uint64_t hash = 0xcbf29ce484222325ull;

    for (int start = 0; start < renderLength; start += blockSize)
    {
        while (nextChange < std::size (changes) && changes[nextChange].position <= start)
        {
            setFromHost (*processor, changes[nextChange].index, changes[nextChange].normalised);
            ++nextChange;
        }

        const int n = std::min (blockSize, renderLength - start);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, signal.data() + start, n);
        buffer.copyFrom (1, 0, signal.data() + start, n);
        processor->processBlock (buffer, midi);

        for (int j = 0; j < n; ++j)
            for (int c = 0; c < 2; ++c)
            {
                uint32_t bits;
                const float sample = buffer.getSample (c, j);
                std::memcpy (&bits, &sample, sizeof (bits));

                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 0x100000001b3ull;
                }
            }
    }

    return hash;
}

class ProcessorGolden : public ::testing::TestWithParam<GoldenCase>
{
};
} // namespace

TEST_P (ProcessorGolden, RenderMatchesItsChecksum)
{
    const auto& golden = GetParam();
    const uint64_t hash = render (golden.quality, golden.rate, golden.blockSize);

    if (std::getenv ("ROZ_PRINT_GOLDEN") != nullptr)
        std::printf ("    {%d, %.1f, %d, 0x%016" PRIx64 "ull},\n", golden.quality, golden.rate,
                     golden.blockSize, hash);

    EXPECT_EQ (hash, golden.hash) << "quality " << golden.quality << ", " << golden.rate << " Hz, blocks of "
                                  << golden.blockSize;

    // The same render on the baseline instruction set, as on a CPU without AVX2 and AVX-512.
    HalfbandStage::setWideVectorsAllowed (false);
    CircuitChannel::setWideRegistersAllowed (false);
    const uint64_t baselineHash = render (golden.quality, golden.rate, golden.blockSize);
    HalfbandStage::setWideVectorsAllowed (true);
    CircuitChannel::setWideRegistersAllowed (true);
    EXPECT_EQ (baselineHash, golden.hash) << "on the baseline instruction set";
}

INSTANTIATE_TEST_SUITE_P (Renders, ProcessorGolden, ::testing::ValuesIn (goldenCases),
                          [] (const ::testing::TestParamInfo<GoldenCase>& testCase)
                          {
                              return "Quality" + std::to_string (testCase.param.quality) + "_" +
                                     std::to_string ((int)testCase.param.rate) + "Hz_Blocks" +
                                     std::to_string (testCase.param.blockSize);
                          });

// The processor's block processing on a 512-sample stereo block of noise at 48 kHz, at 2x
// (Quality 0) and 4x (Quality 1), Drive at 8. "realtime_factor" is seconds of audio per CPU second.
#include "plugin/ParameterTable.h"
#include "plugin/RozAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
void processBlock (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    RozAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.getParameters()[ParameterIndex::quality]->setValue ((float)state.range (0));
    processor.getParameters()[ParameterIndex::drive]->setValue (0.8f);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> noise (2 * blockSize);

    for (auto& s : noise)
        s = uniform (random);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto refill = [&]
    {
        buffer.copyFrom (0, 0, noise.data(), blockSize);
        buffer.copyFrom (1, 0, noise.data() + blockSize, blockSize);
    };

    // The first blocks take the rate and the factor and prepare the circuits for them.
    for (int i = 0; i < 3; ++i)
    {
        refill();
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        refill();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["realtime_factor"] =
        benchmark::Counter ((double)state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlock)->ArgName ("quality")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

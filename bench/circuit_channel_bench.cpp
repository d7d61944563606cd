// Cost of the circuit per oversampled sample, and what it means at 48 kHz with 4x oversampling.
#include "engine/CircuitChannel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

static void BM_CircuitChannelProcessSample (benchmark::State& state)
{
    constexpr double rate = 176400.0;
    auto channel = std::make_unique<CircuitChannel>();
    channel->prepare (rate);
    channel->applyChangedControls();

    std::vector<double> block (4096);
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    for (auto& v : block)
        v = noise (rng);

    for (auto _ : state)
    {
        for (double v : block)
        {
            double s = v;
            benchmark::DoNotOptimize (channel->processSample (s));
        }
    }

    const double samples = (double)state.iterations() * (double)block.size();
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["time_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Real-time factor at 48 kHz, 4x: seconds of audio per CPU second, 192000 circuit samples a second.
    state.counters["realtime_48k_4x"] =
        benchmark::Counter (samples / (48000.0 * 4.0), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CircuitChannelProcessSample);

// The same through the block form, in blocks of 2048 oversampled samples (512 host samples at 4x).
static void BM_CircuitChannelProcessBlock (benchmark::State& state)
{
    constexpr double rate = 176400.0;
    auto channel = std::make_unique<CircuitChannel>();
    channel->prepare (rate);
    channel->applyChangedControls();

    std::vector<double> source (2048), block (2048);
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    for (auto& v : source)
        v = noise (rng);

    for (auto _ : state)
    {
        block = source;
        channel->processBlock (block.data(), (int)block.size());
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }

    const double samples = (double)state.iterations() * (double)block.size();
    state.counters["time_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_48k_4x"] =
        benchmark::Counter (samples / (48000.0 * 4.0), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CircuitChannelProcessBlock);

BENCHMARK_MAIN();

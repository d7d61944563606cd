// Upsample then downsample, the oversampler's share of one host block, per host-rate sample.
// The circuit between the two is left out. Reported as the counter time_per_sample.

#include "engine/Oversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void upAndDown (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));

    Oversampler o;
    o.setFactor (factor);
    std::vector<double> in (static_cast<size_t> (blockSize)), out (in.size());
    std::vector<double> oversampled (in.size() * static_cast<size_t> (factor));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5 * std::sin (0.01 * static_cast<double> (i));

    for (auto _ : state)
    {
        o.processUp (in.data(), oversampled.data(), blockSize);
        o.processDown (oversampled.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.counters["time_per_sample"] =
        benchmark::Counter (static_cast<double> (blockSize),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (upAndDown)->ArgNames ({"factor", "block"})->Args ({2, 512})->Args ({4, 512});

BENCHMARK_MAIN();

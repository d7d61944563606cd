// Cost of the tone stack per oversampled sample: the settled filter, the same coefficients in the
// direct form in powers of z^-1 that it replaced (for comparison), and a sample while gliding.
#include "engine/ToneStack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
std::vector<double> noiseBlock()
{
    std::vector<double> block (4096);
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    for (auto& v : block)
        v = noise (rng);
    return block;
}

std::unique_ptr<ToneStack> settledToneStack()
{
    auto t = std::make_unique<ToneStack>();
    t->sampleRate = 192000.0;
    t->computeCoefficients();
    while (t->glide != &ToneStack::holdCoefficients)
        t->glide (*t);
    return t;
}

void countSamples (benchmark::State& state, size_t blockSize)
{
    const double samples = (double)state.iterations() * (double)blockSize;
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["time_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The sixth-order transposed direct form II in powers of z^-1, normalised by a0, reached through
// the filter's routine member like the tone stack's own.
void directFormProcess (SixthOrderFilter& f, double& sample)
{
    const double x = sample;
    const double y = f.b[0] * x + f.s1;
    f.s1 = (f.b[1] * x + f.s2) - f.a[1] * y;
    f.s2 = (f.b[2] * x + f.s3) - f.a[2] * y;
    f.s3 = (f.b[3] * x + f.s4) - f.a[3] * y;
    f.s4 = (f.b[4] * x + f.s5) - f.a[4] * y;
    f.s5 = (f.b[5] * x + f.s6) - f.a[5] * y;
    f.s6 = f.b[6] * x - f.a[6] * y;
    sample = y;
}

// One pass over the block as the channel runs it: the tone stack's glide routine, then a filter.
void runBlock (ToneStack& t, SixthOrderFilter& filter, const std::vector<double>& block)
{
    for (double v : block)
    {
        double s = v;
        t.glide (t);
        filter.process (filter, s);
        benchmark::DoNotOptimize (s);
    }
}
} // namespace

static void BM_ToneStackSettled (benchmark::State& state)
{
    auto t = settledToneStack();
    const auto block = noiseBlock();
    for (auto _ : state)
        runBlock (*t, t->filter, block);
    countSamples (state, block.size());
}
BENCHMARK (BM_ToneStackSettled);

static void BM_DirectFormSettled (benchmark::State& state)
{
    auto t = settledToneStack();
    double direct[14];
    ToneStack::directFormCoefficients (t->current, direct);
    SixthOrderFilter f{};
    f.process = &directFormProcess;
    for (int k = 0; k < 7; ++k)
    {
        f.a[k] = direct[k] / direct[0];
        f.b[k] = direct[7 + k] / direct[0];
    }
    const auto block = noiseBlock();
    for (auto _ : state)
        runBlock (*t, f, block); // the settled glide routine, as in the channel
    countSamples (state, block.size());
}
BENCHMARK (BM_DirectFormSettled);

// Every block starts a new glide, so every sample runs a glide step.
static void BM_ToneStackGliding (benchmark::State& state)
{
    auto t = settledToneStack();
    const auto block = noiseBlock();
    bool boost = false;
    for (auto _ : state)
    {
        boost = !boost;
        t->bass = boost ? 0.9 : 0.1;
        t->computeCoefficients();
        runBlock (*t, t->filter, block);
    }
    countSamples (state, block.size());
}
BENCHMARK (BM_ToneStackGliding);

BENCHMARK_MAIN();

// The valve toolkit's costs per call: ValveModel::plateCurrent by the 12AX7 fitted curve and by
// Koren's triode equation over a sweep of plate and grid voltages, and a common-cathode stage's
// DC operating-point solve (B+ 250 V, 100 kOhm plate, 1.5 kOhm cathode). Google Benchmark's
// time per iteration is the time per call.

#include "vuzara/dsp/TriodeCommonCathode.h"
#include "vuzara/dsp/ValveModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// 256 (vp, vg) pairs across a small-signal triode's range: 0..400 V, -4..+0.5 V.
struct Sweep
{
    std::vector<double> vp, vg;
    Sweep()
    {
        for (int i = 0; i < 256; ++i)
        {
            vp.push_back (400.0 * (i % 16) / 15.0);
            vg.push_back (-4.0 + 4.5 * (i / 16) / 15.0);
        }
    }
};

void plateCurrent (benchmark::State& state, const ValveModel tube)
{
    const Sweep sweep;
    size_t k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (tube.plateCurrent (sweep.vp[k], sweep.vg[k], 0.0));
        k = (k + 1) & 255;
    }
}

struct Stage : vuzara::TriodeCommonCathode
{
    double evaluate (double ip) override { return operatingPointResidual (ip); }
};

void operatingPoint (benchmark::State& state, const ValveModel tube)
{
    Stage stage;
    stage.model = tube;
    for (auto _ : state)
    {
        stage.solveOperatingPoint();
        benchmark::DoNotOptimize (stage.plateCurrent);
    }
}
} // namespace

BENCHMARK_CAPTURE (plateCurrent, fitted12AX7, ValveModel::fitted12AX7());
BENCHMARK_CAPTURE (plateCurrent, korenTriode12AX7, ValveModel::koren12AX7());
BENCHMARK_CAPTURE (operatingPoint, fitted12AX7, ValveModel::fitted12AX7());
BENCHMARK_CAPTURE (operatingPoint, korenTriode12AX7, ValveModel::koren12AX7());

BENCHMARK_MAIN();

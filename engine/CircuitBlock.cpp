// CircuitChannel::processBlock: processSample over a block, with the same operations on the
// same values in the same order within every stage, so the same samples come out.
//
// Per sample the stages form one long chain, but each stage's own recurrence (its histories
// from one sample to the next) is short: the Presence stage's is the longest. The block form
// therefore runs the stages as a wavefront, stage s on sample t - s at time t, reading what
// stage s - 1 made at time t - 1 (CircuitWave.h):
//
//   t:  input gain + inputHighPass          on sample t       (also the dry copy)
//       fourthOrderFilter                   on sample t - 1
//       presenceStage                       on sample t - 2
//       driveStage                          on sample t - 3
//       thirdOrderFilterA                   on sample t - 4
//       thirdOrderFilterB                   on sample t - 5
//       blendNetwork x 2.2, blendHighPass   on sample t - 6   (with the dry copy of t - 6)
//       + 1e-25, tone stack filter          on sample t - 7   (settled tone stack)
//       outputHighPass, inversion           on sample t - 8   (settled tone stack)
//
// so the CPU overlaps the stages' recurrences instead of waiting for each in turn. The wavefront
// fills over the first samples of the block and drains after its last, so a control change
// applied between blocks reaches every stage at the same sample. While the tone stack glides, its
// coefficients move every sample: the wavefront then ends at the blend high-pass, and the glide,
// the tone stack's filter (both called through their routines) and the output high-pass follow
// sample by sample. The stages' states live in locals for the block and are written back once at
// its end, together with the node voltages and last samples that processSample leaves in the
// record. Blocks shorter than the wavefront go through processSample.
//
// Where the CPU has AVX-512, the wavefront runs in a copy compiled for it (CircuitBlockAvx512.cpp):
// its 32 vector registers hold most of the stages' states, which the 16 of SSE2 cannot. The
// arithmetic is the same scalar double precision, without fused multiply-adds.
#include "engine/CircuitChannel.h"

#include "engine/CircuitBlockAvx512.h"
#include "engine/CircuitWave.h"

#include <atomic>

namespace
{
bool cpuHasAvx512() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Called from a static initialiser: the CPU's features may not have been read yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}

std::atomic<bool> avx512Allowed{true};
// The CPU first: the AVX-512 file is not entered on a CPU without it.
const bool avx512Available = cpuHasAvx512() && circuitAvx512::compiledIn();
} // namespace

void CircuitChannel::setWideRegistersAllowed (bool allowed) noexcept
{
    avx512Allowed = allowed;
}

bool CircuitChannel::wideRegistersInUse() noexcept
{
    return avx512Available && avx512Allowed.load (std::memory_order_relaxed);
}

void CircuitChannel::processBlock (double* samples, int numSamples)
{
    if (numSamples < CircuitWave<true>::numStages)
    {
        for (int k = 0; k < numSamples; ++k)
            processSample (samples[k]);
        return;
    }

    // A settled tone stack with its own filter routine keeps its coefficients for the whole block
    // and runs inside the wavefront; a gliding one moves them every sample and is called through
    // its routines after it.
    const bool toneStackSettled =
        toneStack.glide == &ToneStack::holdCoefficients && toneStack.filter.process == &ToneStack::process;
    const bool wide = wideRegistersInUse();

    if (toneStackSettled)
    {
        if (wide)
            circuitAvx512::runWave (*this, samples, numSamples, true);
        else
            runCircuitWave<true> (*this, samples, numSamples);
        return;
    }

    if (wide)
        circuitAvx512::runWave (*this, samples, numSamples, false);
    else
        runCircuitWave<false> (*this, samples, numSamples);

    // The tone stack and the output stage, sample by sample in order.
    RcHighPass output (outputHighPass);

    for (int k = 0; k < numSamples; ++k)
    {
        glideToneStack();
        double v = samples[k] + 1e-25;
        filterToneStack (v);

        // The output stage inverts.
        samples[k] = 0.0 - output.step (v);
    }

    outputHighPass = output;
    workingSample = output.output;
}

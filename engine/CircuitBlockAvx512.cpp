// The circuit's wavefront (CircuitWave.h) compiled for AVX-512: the same scalar operations in
// double precision, with the 32 vector registers of AVX-512 holding the stages' states. This file
// alone is compiled with -mavx512f -mavx512vl and -ffp-contract=off (so no multiply and add are
// ever fused); CircuitBlock.cpp calls it only when the CPU reports AVX-512.
#include "engine/CircuitBlockAvx512.h"

#if defined(__AVX512F__) && defined(__AVX512VL__)
#include "engine/CircuitWave.h"

namespace circuitAvx512
{
bool compiledIn() noexcept
{
    return true;
}

void runWave (CircuitChannel& channel, double* samples, int numSamples, bool withToneStack)
{
    if (withToneStack)
        runCircuitWave<true> (channel, samples, numSamples);
    else
        runCircuitWave<false> (channel, samples, numSamples);
}
} // namespace circuitAvx512

#else

namespace circuitAvx512
{
bool compiledIn() noexcept
{
    return false;
}

void runWave (CircuitChannel&, double*, int, bool) {}
} // namespace circuitAvx512

#endif

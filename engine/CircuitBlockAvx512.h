#pragma once

struct CircuitChannel;

// The circuit's wavefront compiled for AVX-512 (CircuitBlockAvx512.cpp). Call runWave only after
// checking that the CPU has AVX-512F and AVX-512VL.
namespace circuitAvx512
{
// Whether this build contains the AVX-512 copy (x86-64 with a compiler that takes -mavx512f).
bool compiledIn() noexcept;

// The wavefront over numSamples samples (at least as many as it has stages), with the settled
// tone stack and the output high-pass inside it or not.
void runWave (CircuitChannel& channel, double* samples, int numSamples, bool withToneStack);
} // namespace circuitAvx512

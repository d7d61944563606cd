#pragma once

struct HalfbandStage;

// The AVX2 form of the half-band stages' block step (HalfbandBlockAvx2.cpp, the one translation
// unit compiled for AVX2). Call processPairs only after checking that the CPU has AVX2.
namespace halfbandAvx2
{
// Whether this build contains the AVX2 form (x86-64 with a compiler that takes -mavx2).
bool compiledIn() noexcept;

// HalfbandStage::processPairs (bothLanes) or processPairsFirstLane, numPairs >= 6.
void processPairs (HalfbandStage& stage, const double* in, double* out, int numPairs,
                   bool bothLanes) noexcept;
} // namespace halfbandAvx2

#pragma once

#include "engine/AllpassChain.h"

#include <juce_core/juce_core.h>

// Coefficients of a polyphase IIR half-band lowpass: six allpass sections per branch, section k of
// a branch taking row k. Sorted, the twelve values alternate between the branches.
struct HalfbandCoefficients
{
    double branchA[6];
    double branchB[6];
};

// Steep set: flat to 0.245 of the stage's rate, at least 103.9 dB down from 0.255.
inline constexpr HalfbandCoefficients steepHalfbandCoefficients{
    {0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266, 0.8922608180038789,
     0.962094548378084},
    {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
     0.9878163707328971}};

// Soft set: flat to 0.225 of the stage's rate, at least 159.5 dB down from 0.275.
inline constexpr HalfbandCoefficients softHalfbandCoefficients{
    {0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
     0.8821858402078155},
    {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
     0.9599687404800694}};

// Two-branch polyphase half-band lowpass. At the rate at which it runs,
//     H(z) = 1/2 [ A(z^2) + z^-1 B(z^2) ],
// A and B being the products of the branch sections (a + z^-2) / (1 + a z^-2). Because A and B
// are allpass, H and its complement 1/2 [A(z^2) - z^-1 B(z^2)] are power-complementary: gain 1 at
// DC and -3.01 dB at a quarter of the rate.
struct HalfbandStage
{
    static constexpr int bufferSize = 4096; // floats in each single-precision copy

    // Clears the held pair, the last odd input and the last branch-B sample and sizes the two
    // buffers. The branches do not exist until designHalfband.
    HalfbandStage();
    ~HalfbandStage();

    HalfbandStage (const HalfbandStage&) = delete;
    HalfbandStage& operator= (const HalfbandStage&) = delete;

    // Builds both branches as six-section chains from the steep or the soft set and sets the last
    // odd input to zero. Called once, right after construction (a second call replaces the chains).
    void designHalfband (bool steep);

    // Resets both branches; the held pair, the last odd input and the last branch-B sample stay.
    void reset() noexcept;

    // Resets both branches and zeroes the held pair, the last odd input and the last branch-B
    // sample: the stage streams on as a new one would.
    void clear() noexcept;

    // Two-lane step on two consecutive samples (p0, p1) of the stream at this stage's rate, p0 the
    // earlier, in place. Branch A filters the even sample on lane 0 and the odd one on lane 1;
    // branch B filters the previous odd sample on lane 0 and the even one on lane 1, so its
    // output arrives one sample late: the z^-1 of H.
    void processPair (double* pair) noexcept
    {
        heldPair[0] = lastOddInput;
        heldPair[1] = pair[0];
        lastOddInput = pair[1];
        branchA->filterPair (pair);
        branchB->filterPair (heldPair);
        pair[0] = (pair[0] + heldPair[0]) * 0.5;
        pair[1] = (pair[1] + heldPair[1]) * 0.5;
    }

    // processPair over numPairs consecutive pairs: pair k is in[2k], in[2k + 1]; its result goes
    // to out[2k], out[2k + 1]. The same samples and the same states as numPairs calls of
    // processPair, computed as a wavefront through the sections (HalfbandBlock.cpp). in and out
    // must not overlap.
    void processPairs (const double* in, double* out, int numPairs) noexcept;

    // The same, keeping lane 0 of each result only: out[k] for pair k (the down step's output).
    void processPairsFirstLane (const double* in, double* out, int numPairs) noexcept;

    // The block steps use AVX2 where the build has it and the CPU supports it, SSE2 otherwise;
    // both give the same bits. Tests switch AVX2 off to check the SSE2 form on such a CPU.
    static void setWideVectorsAllowed (bool allowed) noexcept;
    static bool wideVectorsInUse() noexcept;

    // Single-precision form on a stretch of the stream, in place. Any count is accepted: the
    // block is worked through in stretches of at most bufferSize samples (the size of the two
    // copies), which streams on exactly as one long block would, and a count that is not a
    // multiple of 4 ends with the sections' sample-by-sample tail. numSamples <= 0 does nothing.
    void processFloatBlock (float* samples, int numSamples) noexcept;

    juce::MemoryBlock bufferA; // branch A's copy of the block, not cleared
    juce::MemoryBlock bufferB; // branch B's copy of the block, cleared
    AllpassChain* branchA = nullptr;
    AllpassChain* branchB = nullptr;
    double heldPair[2]; // the block steps write it once per block: branch B's results for the last pair
    double lastOddInput;
    float lastBranchB;
};

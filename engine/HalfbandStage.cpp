/*
 * Manages the lifetime and state of a two-branch half-band filter and runs its single-precision
 * form. designHalfband must come before processFloatBlock, which needs both branches, while reset
 * and clear also work without them. The float path carries its one-sample delay between calls in
 * lastBranchB; the pair path instead delays branch B's input through lastOddInput.
 */
#include "engine/HalfbandStage.h"

#include <algorithm>
#include <memory>

HalfbandStage::HalfbandStage()
    : heldPair{0.0, 0.0}
    , lastOddInput (0.0)
    , lastBranchB (0.0f)
{
    bufferA.setSize (bufferSize * sizeof (float), false);
    bufferB.setSize (bufferSize * sizeof (float), true);
}

HalfbandStage::~HalfbandStage()
{
    delete branchA;
    delete branchB;
}

void HalfbandStage::designHalfband (bool steep)
{
    const HalfbandCoefficients& set = steep ? steepHalfbandCoefficients : softHalfbandCoefficients;

    // Both chains are made before either is installed, so a failed allocation leaves the stage
    // as it was and frees the chain already made.
    std::unique_ptr<AllpassChain> newA (new AllpassChain (set.branchA, 6));
    std::unique_ptr<AllpassChain> newB (new AllpassChain (set.branchB, 6));
    delete branchA;
    delete branchB;
    branchA = newA.release();
    branchB = newB.release();
    lastOddInput = 0.0;
}

void HalfbandStage::reset() noexcept
{
    if (branchA != nullptr)
        branchA->reset();
    if (branchB != nullptr)
        branchB->reset();
}

void HalfbandStage::clear() noexcept
{
    reset();
    heldPair[0] = heldPair[1] = 0.0;
    lastOddInput = 0.0;
    lastBranchB = 0.0f;
}

void HalfbandStage::processFloatBlock (float* samples, int numSamples) noexcept
{
    float* const copyA = static_cast<float*> (bufferA.getData());
    float* const copyB = static_cast<float*> (bufferB.getData());

    while (numSamples > 0)
    {
        const int n = std::min (numSamples, bufferSize);
        // The branches filter in place and both need the unfiltered input, so each gets its own
        // copy.
        std::copy (samples, samples + n, copyA);
        std::copy (samples, samples + n, copyB);

        // Each branch works as A(z^2) or B(z^2) on the whole stream.
        branchA->processFloatBlock (branchA, copyA, n);
        branchB->processFloatBlock (branchB, copyB, n);

        // Branch B's output is used one sample late, so the first sum takes the value left by the
        // preceding stretch: of 5000 samples, sample 4096 pairs with copyB[4095] from the first
        // pass.
        samples[0] = (lastBranchB + copyA[0]) * 0.5f;
        for (int i = 1; i < n; ++i)
            samples[i] = (copyB[i - 1] + copyA[i]) * 0.5f;
        lastBranchB = copyB[n - 1];

        samples += n;
        numSamples -= n;
    }
}

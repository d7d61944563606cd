#pragma once

#include "engine/AllpassSection.h"

// A cascade of allpass sections run in index order, each on the output of the one before. The
// four processing routines are unrolled for the number of sections and installed once, when the
// chain is built, so the per-sample path has neither a loop nor a test on the count.
// Every routine member is called with the chain itself as its first argument.
struct AllpassChain
{
    using SampleRoutine = void (*) (AllpassChain*, double*);
    using FloatBlockRoutine = void (*) (AllpassChain*, float*, int);
    using PairSimdRoutine = void (*) (AllpassChain*, double*);
    using PairRoutine = void (*) (AllpassChain*, double*);

    // One section per coefficient, in order. Counts 1 to 6 get the unrolled routines; a count
    // above 6 runs all its sections through a loop, and a count of 0 or less makes an empty chain
    // that passes its input through unchanged (rather than reading a section that is not there).
    // Running out of memory raises std::bad_alloc after freeing whatever was already made.
    AllpassChain (const double* coefficients, int numSections);
    ~AllpassChain();

    AllpassChain (const AllpassChain&) = delete;
    AllpassChain& operator= (const AllpassChain&) = delete;

    // Resets every section.
    void reset() noexcept;

    void filterPair (double* pair) noexcept { processPair (this, pair); }
    void filterFloatBlock (float* samples, int numSamples) noexcept
    {
        processFloatBlock (this, samples, numSamples);
    }

    SampleRoutine processSample = nullptr;         // one sample, one-sample form
    FloatBlockRoutine processFloatBlock = nullptr; // a float block, block form
    PairSimdRoutine processPairSimd = nullptr;     // four doubles, two two-lane steps
    PairRoutine processPair = nullptr;             // a pair of doubles, two-lane form
    AllpassSection** sections = nullptr;           // owned
    int count = 0;

private:
    void destroySections() noexcept;
};

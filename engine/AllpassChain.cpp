/*
 * Builds a cascade of allpass sections and picks, once in the constructor, the four routines that
 * run it. Each routine hands the caller's buffer to one section after another, so every section
 * works in place on what the previous one left there. The section count selects unrolled
 * templates, plain loops or pass-through functions, and the choice stays valid because the count
 * does not change afterwards.
 */
#include "engine/AllpassChain.h"

#include <new>
#include <utility>

namespace
{
// Calls op on sections[0], ..., sections[N-1], written out at compile time.
template <typename Op, std::size_t... I>
inline void forSections (AllpassSection* const* sections, Op&& op, std::index_sequence<I...>) noexcept
{
    (op (sections[I]), ...);
}

// The pair is kept in a local between the sections so that it can stay in registers.
template <int N>
void pairRoutine (AllpassChain* chain, double* pair)
{
    // The caller's pair is written back only after the last section, so it never holds a partly
    // filtered value.
    double lanes[2] = {pair[0], pair[1]};
    forSections (
        chain->sections, [&lanes] (AllpassSection* s) { s->processPair (lanes); },
        std::make_index_sequence<N>{});
    pair[0] = lanes[0];
    pair[1] = lanes[1];
}

template <int N>
void sampleRoutine (AllpassChain* chain, double* sample)
{
    forSections (
        chain->sections, [sample] (AllpassSection* s) { s->processSample (sample); },
        std::make_index_sequence<N>{});
}

// Each section filters the whole block before the next one starts, which gives the cascade's
// result because a section's history is its own.
template <int N>
void floatBlockRoutine (AllpassChain* chain, float* samples, int numSamples)
{
    forSections (
        chain->sections, [=] (AllpassSection* s) { s->processFloatBlock (samples, numSamples); },
        std::make_index_sequence<N>{});
}

// v holds two consecutive two-lane steps: v[0] and v[1] are the first, v[2] and v[3] the second.
// The section keeps this form's history apart from the float block's, so changing form mid-stream
// does not carry the state over.
template <int N>
void pairSimdRoutine (AllpassChain* chain, double* v)
{
    forSections (
        chain->sections, [v] (AllpassSection* s) { s->processPairSimd (v); }, std::make_index_sequence<N>{});
}

// Chains longer than the unrolled variants.
void pairLoop (AllpassChain* chain, double* pair)
{
    for (int i = 0; i < chain->count; ++i)
        chain->sections[i]->processPair (pair);
}

void sampleLoop (AllpassChain* chain, double* sample)
{
    for (int i = 0; i < chain->count; ++i)
        chain->sections[i]->processSample (sample);
}

void floatBlockLoop (AllpassChain* chain, float* samples, int numSamples)
{
    for (int i = 0; i < chain->count; ++i)
        chain->sections[i]->processFloatBlock (samples, numSamples);
}

void pairSimdLoop (AllpassChain* chain, double* v)
{
    for (int i = 0; i < chain->count; ++i)
        chain->sections[i]->processPairSimd (v);
}

// The empty chain.
void passDoubles (AllpassChain*, double*) {}
void passFloats (AllpassChain*, float*, int) {}

// N must equal the chain's count, since the routines read sections[0] to sections[N-1] without a
// test.
template <int N>
void install (AllpassChain& chain)
{
    chain.processSample = sampleRoutine<N>;
    chain.processFloatBlock = floatBlockRoutine<N>;
    chain.processPairSimd = pairSimdRoutine<N>;
    chain.processPair = pairRoutine<N>;
}
} // namespace

AllpassChain::AllpassChain (const double* coefficients, int numSections)
    : count (numSections > 0 ? numSections : 0)
{
    // The trailing parentheses set every pointer to null, so a cleanup after a partial build
    // deletes only sections that exist.
    sections = new AllpassSection*[static_cast<std::size_t> (count)]();
    try
    {
        for (int i = 0; i < count; ++i)
            sections[i] = new AllpassSection (coefficients[i]);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the sections are
        // freed here. If the third of five allocations fails, two are deleted and three null
        // pointers are skipped.
        destroySections();
        throw;
    }

    switch (count)
    {
        case 0:
            processSample = passDoubles;
            processFloatBlock = passFloats;
            processPairSimd = passDoubles;
            processPair = passDoubles;
            break;
        case 1:
            install<1> (*this);
            break;
        case 2:
            install<2> (*this);
            break;
        case 3:
            install<3> (*this);
            break;
        case 4:
            install<4> (*this);
            break;
        case 5:
            install<5> (*this);
            break;
        case 6:
            install<6> (*this);
            break;
        default:
            processSample = sampleLoop;
            processFloatBlock = floatBlockLoop;
            processPairSimd = pairSimdLoop;
            processPair = pairLoop;
            break;
    }
}

AllpassChain::~AllpassChain()
{
    destroySections();
}

void AllpassChain::destroySections() noexcept
{
    for (int i = 0; i < count; ++i)
        delete sections[i];
    delete[] sections;
    sections = nullptr;
}

void AllpassChain::reset() noexcept
{
    for (int i = 0; i < count; ++i)
        sections[i]->reset();
}

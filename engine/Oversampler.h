#pragma once

#include "engine/HalfbandStage.h"

// Raises a mono signal of doubles to 2, 4 or 8 times its rate and brings it back down. Each
// factor of two is one half-band stage:
//   up:   a first-order allpass that delays the input by about half a sample supplies the
//         in-between samples; the stream (delayed copy, input, delayed copy, input, ...) then goes
//         through the half-band lowpass at the doubled rate, which removes what is left of the
//         spectral images;
//   down: the half-band lowpass runs at the higher rate and every second output is kept.
// Factors 4 and 8 cascade two or three steps; factor 1 copies the signal through. The factor is
// resolved once, in setFactor, by installing the routines, and everything runs in double
// precision except the single-precision 2x up path.
//
// The routine members are called with the Oversampler itself first:
//     upsample (this, in, out, numSamples), downsample (this, in, out, numSamples).
// The arrays are the caller's and must not overlap; numSamples <= 0 reads and writes nothing.
struct Oversampler
{
    using DoubleRoutine = void (*) (Oversampler*, const double*, double*, int);
    using FloatRoutine = void (*) (Oversampler*, const float*, float*, int);

    // State of the half-sample allpass (c + z^-1) / (1 + c z^-1) of one up step.
    struct HalfSampleDelay
    {
        double x1; // last input
        double y1; // last output
    };

    // A first-order Thiran fractional delay of half a sample at low frequencies: c = (1 - D) / (1 + D)
    // for D = 0.5, kept at this decimal value rather than 1/3.
    static constexpr double halfSampleCoefficient = 0.33333333;
    static constexpr float halfSampleCoefficientFloat = 0.33333333f; // 0.3333333432674408

    // Builds and designs the six stages (steep for the first up step and every down step, soft
    // for the second and third up steps), clears the half-sample allpasses, installs the 4x
    // routines and resets. factor starts at 4, the factor of the installed routines; the owner
    // calls setFactor before first use. Running out of memory raises std::bad_alloc and frees
    // everything already made.
    Oversampler();

    // The implicit destructor destroys the stages in reverse order of declaration: downStages[2]
    // first, upStages[0] last.

    Oversampler (const Oversampler&) = delete;
    Oversampler& operator= (const Oversampler&) = delete;

    // Installs the routines for n (1, 2, 4 or 8; anything else counts as 1) and stores the factor.
    // Only a change of factor resets the chains; the factor already set disturbs nothing.
    void setFactor (int n) noexcept;

    // Clears the sections of all twelve branch chains. The half-sample allpasses, the stages'
    // last odd inputs and last single-precision branch-B samples keep their values.
    void reset() noexcept;

    // Everything the signal has left behind cleared, the half-sample allpasses and the stages'
    // held samples too: the oversampler streams on as a new one would (after a fault, when nothing
    // of the past may reach the output). Allocates nothing.
    void clear() noexcept;

    static void passThrough (Oversampler* self, const double* in, double* out, int numSamples);
    static void upsample2x (Oversampler* self, const double* in, double* out, int numSamples);
    static void upsample4x (Oversampler* self, const double* in, double* out, int numSamples);
    static void upsample8x (Oversampler* self, const double* in, double* out, int numSamples);
    static void downsample2x (Oversampler* self, const double* in, double* out, int numSamples);
    static void downsample4x (Oversampler* self, const double* in, double* out, int numSamples);
    static void downsample8x (Oversampler* self, const double* in, double* out, int numSamples);

    // Single-precision 2x up: writes 2 x numSamples floats. Any numSamples is accepted: the input
    // is worked in stretches of at most 2048 samples, so the stage's block routine always gets an
    // even count that fits its 4096-float buffers. numSamples <= 0 does nothing.
    static void upsample2xFloat (Oversampler* self, const float* in, float* out, int numSamples);

    // The installed routines, called with the Oversampler itself.
    void processUp (const double* in, double* out, int numSamples) { upsample (this, in, out, numSamples); }
    void processDown (const double* in, double* out, int numSamples)
    {
        downsample (this, in, out, numSamples);
    }

    DoubleRoutine upsample;      // reads numSamples, writes numSamples x factor
    FloatRoutine upsampleFloat;  // only ever upsample2xFloat
    DoubleRoutine downsample;    // reads numSamples x factor, writes numSamples
    int factor = 4;              // 1, 2, 4 or 8
    HalfbandStage upStages[3];   // upStages[k]: 2^k -> 2^(k+1) times the base rate
    HalfbandStage downStages[3]; // downStages[k]: 2^(k+1) -> 2^k times the base rate
    HalfSampleDelay halfSampleDelays[3];
    // The pairs between the steps of one sample; nothing carries over. The double routines work a
    // step at a time over a stretch and pass their signals through the two buffers below, so they
    // leave these pairs as they are.
    double workPairs[7][2];

    // The double routines work through their blocks in stretches of at most this many input
    // samples at the base rate, one step at a time over the whole stretch: each step streams on
    // exactly as it would sample by sample. The intermediate signals of a stretch live here.
    static constexpr int stretchSize = 256;
    alignas (16) double interleaved[8 * stretchSize];  // an up step's (delayed copy, input) stream
    alignas (16) double intermediate[4 * stretchSize]; // a step's output that the next step reads

private:
    // Up step k over numSamples samples at 2^k times the base rate: the half-sample allpass and
    // the interleaving into `interleaved`, then the stage's two-lane step on every pair, into out
    // (2 x numSamples samples).
    void upStepBlock (int k, const double* in, double* out, int numSamples) noexcept
    {
        HalfSampleDelay& delay = halfSampleDelays[k];
        double x1 = delay.x1;
        double y1 = delay.y1;

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = in[i];
            const double d = (x - y1) * halfSampleCoefficient + x1;
            x1 = x;
            y1 = d;
            interleaved[2 * i] = d;
            interleaved[2 * i + 1] = x;
        }

        delay.x1 = x1;
        delay.y1 = y1;
        upStages[k].processPairs (interleaved, out, numSamples);
    }

    // Down step k over numSamples pairs of in, one output per pair into out.
    void downStepBlock (int k, const double* in, double* out, int numSamples) noexcept
    {
        downStages[k].processPairsFirstLane (in, out, numSamples);
    }
};

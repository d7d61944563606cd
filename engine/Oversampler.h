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

    DoubleRoutine upsample;      // reads numSamples, writes numSamples x factor
    FloatRoutine upsampleFloat;  // only ever upsample2xFloat
    DoubleRoutine downsample;    // reads numSamples x factor, writes numSamples
    int factor = 4;              // 1, 2, 4 or 8
    HalfbandStage upStages[3];   // upStages[k]: 2^k -> 2^(k+1) times the base rate
    HalfbandStage downStages[3]; // downStages[k]: 2^(k+1) -> 2^k times the base rate
    HalfSampleDelay halfSampleDelays[3];
    double workPairs[7][2]; // the pairs between the steps of one sample; nothing carries over

private:
    // One up step k on x at 2^k times the base rate: the two samples at twice that rate go to pair.
    void upStep (int k, double x, double* pair) noexcept
    {
        HalfSampleDelay& delay = halfSampleDelays[k];
        const double d = (x - delay.y1) * halfSampleCoefficient + delay.x1;
        delay.x1 = x;
        delay.y1 = d;
        pair[0] = d;
        pair[1] = x;
        upStages[k].processPair (pair);
    }

    // One down step k on (p, q) at 2^(k+1) times the base rate; returns the output at p's position.
    double downStep (int k, double p, double q, double* pair) noexcept
    {
        pair[0] = p;
        pair[1] = q;
        downStages[k].processPair (pair);
        return pair[0];
    }
};

#pragma once

#include "engine/AlwaysInline.h"

// Sixth-order IIR filter in transposed direct form II built on the operator q^-1 = 1 / (z - 1)
// (an accumulator behind a unit delay) instead of z^-1: the transfer function is
//     H = (b[0] + b[1] q^-1 + ... + b[6] q^-6) / (1 + a[1] q^-1 + ... + a[6] q^-6),  q = z - 1.
// Poles crowded towards z = 1 by a high sample rate sit near q = 0, where these coefficients
// keep them to full relative precision; every state is a running sum updated by a small step.
// The per-sample routine is held as a plain function pointer so the owner can swap it.
struct SixthOrderFilter
{
    void (*process) (SixthOrderFilter&, double&);
    double a[7];                   // normalised denominator in powers of q^-1, a[0] = 1
    double b[7];                   // normalised numerator in powers of q^-1
    double s1, s2, s3, s4, s5, s6; // the six accumulators
};

namespace
{
// One sample through a SixthOrderFilter's arithmetic on its coefficients a, b and accumulators
// s1..s6, held by the record or by a block form's copy of those fields under the same names.
// Internal linkage: each file that includes this has its own copy, compiled for that file's
// instruction set. Each q^-1 element adds its input to its accumulator one sample late.
template <typename Filter>
ROZ_ALWAYS_INLINE double filterSixthOrder (Filter& f, double x)
{
    const double y = f.b[0] * x + f.s1;
    f.s1 = f.s1 + ((f.b[1] * x + f.s2) - f.a[1] * y);
    f.s2 = f.s2 + ((f.b[2] * x + f.s3) - f.a[2] * y);
    f.s3 = f.s3 + ((f.b[3] * x + f.s4) - f.a[3] * y);
    f.s4 = f.s4 + ((f.b[4] * x + f.s5) - f.a[4] * y);
    f.s5 = f.s5 + ((f.b[5] * x + f.s6) - f.a[5] * y);
    f.s6 = f.s6 + (f.b[6] * x - f.a[6] * y);
    return y;
}
} // namespace

// Bass/Treble tone stack: a Baxandall network (bass and treble pots in the two arms of a bridged
// network around an ideal inverting amplifier) fed through a 100 nF coupling capacitor.
//
// The network is reduced to its exact transfer function H(s) = N(s)/D(s) (fifth over sixth
// degree) and discretised by the bilinear transform s = (2/T)(1 - z^-1)/(1 + z^-1) without
// prewarping. After a change of Bass or Treble the un-normalised working coefficients glide
// towards the new targets by a one-pole step per sample, then the glide switches itself off. A new
// sample rate starts at that rate's design at once: the un-normalised polynomials of two rates
// differ in scale by powers of the rates' ratio, and the blend of the two that a glide would run
// through is no design of either (at the high rates its poles leave the unit circle).
//
// The digital polynomials are held expanded around z = 1 rather than as powers of z^-1: for the
// denominator, sum_j a_j z^(6-j) = sum_j alpha_j (z - 1)^(6-j), and likewise for the numerator.
// At the oversampled rates the powers of z^-1 cancel to almost nothing (the denominator at DC is
// about 1e-14 of its coefficients at 768 kHz), while every alpha_j is a sum of terms of one sign,
// exact to rounding at any rate. The expansion does not depend on the rate, so the glide moves
// the same polynomials along the same path as in powers of z^-1, and alpha_0 = a_0.
struct ToneStack
{
    // Called once per sample before the filter: glideCoefficients while gliding, an empty
    // routine once settled.
    void (*glide) (ToneStack&);

    // Component values (ohms, farads). R1/R2 are the treble pot sections, R3/R4 the bass pot
    // sections; the rest are fixed.
    double R1, R2, R3, R4, R5, R6, R7, R8, R9;
    double C1, C2, C3, C4, C5, C6;

    // Sample period and its powers, cached for the bilinear transform.
    double T, T2, T3, T4, T5, T6;
    double sampleRate; // oversampled rate, Hz
    double designRate; // the rate of targets, which current holds or glides towards

    double bass;   // pot position 0..1, 1 = boost
    double treble; // pot position 0..1, 1 = boost
    double glideRate;

    SixthOrderFilter filter;

    // Un-normalised coefficients of (z - 1)^6 ... (z - 1)^0 of the denominator, then of the
    // numerator: index j holds the one that multiplies q^-j in the filter. Index 0 and 7 are the
    // direct form's a0 and b0; directFormCoefficients gives all of a0..a6, b0..b6.
    double targets[14]; // of the latest settings
    double current[14]; // gliding

    ToneStack();

    // Recomputes component values, T^k and the 14 targets from bass, treble and sampleRate. At the
    // rate of the previous targets it starts a glide and leaves current, the normalised
    // coefficients and the filter states alone. At a new rate it sets current and the normalised
    // coefficients to the new targets at once, holds them, and restarts the filter from cleared
    // states (the old rate's states are no state of the new design). A new stage, whose current is
    // still all zero, glides from zero at any rate: its first step already runs the target ratios.
    void computeCoefficients();

    // Coefficients of s^0..s^6 of the analog numerator N(s) and denominator D(s) for the
    // component values currently stored (no rescaling: the glide works on absolute values).
    void analogCoefficients (double A[7], double B[7]) const;

    // Converts 14 values laid out like targets and current to the direct form's a0..a6, b0..b6
    // (coefficients of z^-j). Expanding back to powers of z^-1 cancels: for reading the design,
    // not for filtering.
    static void directFormCoefficients (const double expanded[14], double direct[14]);

    // One glide step: stop test on the direct form's a3 and b3, move all 14, normalise by the new
    // current a0.
    static void glideCoefficients (ToneStack& t);

    // The settled state's glide routine: does nothing.
    static void holdCoefficients (ToneStack& t);

    // One sample through the filter, in place.
    static void process (SixthOrderFilter& f, double& sample);
};

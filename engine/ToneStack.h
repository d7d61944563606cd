#pragma once

// Sixth-order IIR filter in transposed direct form II with normalised coefficients (a[0] = 1).
// The per-sample routine is held as a plain function pointer so the owner can swap it.
struct SixthOrderFilter
{
    void (*process) (SixthOrderFilter&, double&);
    double a[7]; // normalised denominator, a[0] = 1
    double b[7]; // normalised numerator
    double s1, s2, s3, s4, s5, s6;
};

// Bass/Treble tone stack: a Baxandall network (bass and treble pots in the two arms of a bridged
// network around an ideal inverting amplifier) fed through a 100 nF coupling capacitor.
//
// The network is reduced to its exact transfer function H(s) = N(s)/D(s) (fifth over sixth
// degree) and discretised by the bilinear transform s = (2/T)(1 - z^-1)/(1 + z^-1) without
// prewarping. After every change the un-normalised working coefficients glide towards the new
// targets by a one-pole step per sample, then the glide switches itself off.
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

    double bass;   // pot position 0..1, 1 = boost
    double treble; // pot position 0..1, 1 = boost
    double glideRate;

    SixthOrderFilter filter;

    double targets[14]; // a0..a6, b0..b6 of the latest settings (un-normalised)
    double current[14]; // gliding a0..a6, b0..b6 (un-normalised)

    ToneStack();

    // Recomputes component values, T^k and the 14 targets from bass, treble and sampleRate, and
    // starts a glide. Leaves current, the normalised coefficients and the filter states alone.
    void computeCoefficients();

    // Coefficients of s^0..s^6 of the analog numerator N(s) and denominator D(s) for the
    // component values currently stored (no rescaling: the glide works on absolute values).
    void analogCoefficients (double A[7], double B[7]) const;

    // One glide step: stop test on a3 and b3, move all 14, normalise by the new current a0.
    static void glideCoefficients (ToneStack& t);

    // The settled state's glide routine: does nothing.
    static void holdCoefficients (ToneStack& t);

    // One sample through the filter, in place.
    static void process (SixthOrderFilter& f, double& sample);
};

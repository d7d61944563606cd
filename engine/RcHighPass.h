#pragma once

#include "engine/AlwaysInline.h"

namespace
{
// One step of the high-pass below on its coefficients G, R, k and its state, input and output,
// held by the record or by a block form's copy of those fields under the same names. Internal
// linkage: each file that includes this has its own copy, compiled for that file's instruction set.
template <typename HighPass>
ROZ_ALWAYS_INLINE double stepRcHighPass (HighPass& hp, double x)
{
    x = x + 1e-25;
    hp.input = x;
    const double y = (x * hp.G - hp.state) * hp.R * hp.k;
    hp.output = y;
    hp.state = (x - y) * hp.G;
    return y;
}
} // namespace

// First-order RC high-pass: series C from input to output, R from output to ground, with the
// capacitor replaced by its backward-Euler companion (conductance G = C/T, history G (vin - vout)).
struct RcHighPass
{
    // cutoff is kept with the resistance that gives it, for inspection: the step never reads it.
    double cutoff = 5.0; // Hz
    // The channel's block form writes these two once, at the end of each block; setup needs them
    // for the capacitor voltage that carries over a change of rate.
    double output = 0.0; // last output (V)
    double input = 0.0;  // last input, 1e-25 already added
    double R = 1.0;      // 1 / (2 pi cutoff C)
    double C = 0.0;      // 1 uF once set up
    double G = 0.0;      // C x sampleRate
    double state = 0.0;  // G x (last input - last output)
    double k = 0.0;      // 1 / (1 + R G)

    // Sets the filter up for a cutoff given with its resistance (C = 1 uF) at sample rate fs.
    // The capacitor voltage (last input - last output) carries over a change of rate.
    void setup (double cutoffHz, double resistance, double sampleRate);

    double step (double x) { return stepRcHighPass (*this, x); }
};

#pragma once

#include "engine/Denormals.h"

// One allpass section of a polyphase half-band branch, (a + z^-2) / (1 + a z^-2), given by its
// single coefficient a. It offers three forms on separate states:
//   - the two-lane form: each lane carries every second sample of the stream, so on a lane the
//     section is the first-order allpass (a + z^-1) / (1 + a z^-1) at half the rate;
//   - the one-sample form: the z^-2 section on one stream, y[n] = (x[n] - y[n-2]) a + x[n-2];
//   - the single-precision block form: the same z^-2 recursion worked out four samples at a time.
// The two-lane form is the one the oversampler runs; it keeps every result out of the denormal
// range arithmetically. A plain record that owns nothing.
struct AllpassSection
{
    // Stores the coefficient, prepares the pair-vector and block coefficients, clears every state
    // and switches the calling thread to flush denormal results to zero.
    explicit AllpassSection (double coefficient) noexcept;

    // Clears the one-sample histories, the four lane states and the block state.
    void reset() noexcept;

    // Two-lane form, in place: pair[0] on lane 0, pair[1] on lane 1.
    void processPair (double* pair) noexcept
    {
        const double x0 = pair[0];
        const double x1 = pair[1];
        const double y0 = a * x0 + prevInLane0 - a * prevOutLane0 + denormalOffset - denormalOffset;
        const double y1 = a * x1 + prevInLane1 - a * prevOutLane1 + denormalOffset - denormalOffset;
        prevInLane0 = x0;
        prevInLane1 = x1;
        prevOutLane0 = y0;
        prevOutLane1 = y1;
        pair[0] = y0;
        pair[1] = y1;
    }

    // One-sample z^-2 form, in place. No denormal offset here.
    void processSample (double* sample) noexcept
    {
        inHistory[2] = inHistory[1];
        inHistory[1] = inHistory[0];
        inHistory[0] = *sample;
        outHistory[2] = outHistory[1];
        outHistory[1] = outHistory[0];
        const double y = (inHistory[0] - outHistory[2]) * a + inHistory[2];
        outHistory[0] = y;
        *sample = y;
    }

    // Single-precision block form, in place. Groups of four go through the 4 x 8 coefficient
    // matrix; a count that is not a multiple of 4 ends with the remaining one to three samples run
    // through the same recursion one at a time, so any numSamples >= 0 streams on correctly and
    // nothing outside samples[0 .. numSamples-1] is touched. numSamples <= 0 does nothing.
    void processFloatBlock (float* samples, int numSamples) noexcept;

    // Two consecutive two-lane steps at once, in place: v[0], v[1] are the first pair (lane 0,
    // lane 1), v[2], v[3] the pair after it. Shares the lane states with processPair and gives its
    // results within rounding; the second step is computed from the states directly (look-ahead
    // form) so that both steps are independent of each other, two lanes per SIMD vector.
    void processPairSimd (double* v) noexcept;

    double a;
    double aSquared;
    double oneMinusASquared;
    double inHistory[3];  // x[n], x[n-1], x[n-2], newest first
    double outHistory[3]; // y[n], y[n-1], y[n-2], newest first
    double prevOutLane1;
    double prevOutLane0;
    double prevInLane1;
    double prevInLane0;

    // Pair-vector coefficients, in this fixed order: {1, 1}, {a^2, a^2}, {a, a}, {a, a}, {1, 1},
    // {1 - a^2, 1}, {0, 0}, {0, a^2}, {a, a}. processPairSimd uses {a, a} and {a^2, a^2}; the others
    // are kept as part of the record.
    alignas (16) double pairSimdCoefficients[9][2];

    // Block form: coefficient vectors for (y0, y1, y2, y3), multiplied in turn by x3, x2, x1, x0,
    // x[-1], x[-2], y[-1], y[-2] and summed in that order.
    alignas (16) float blockMatrix[8][4];
    float blockState[4]; // x[-2], x[-1], y[-2], y[-1]
};

#pragma once

#include "engine/ToneStack.h"

#include <cmath>
#include <vector>

namespace rozTest
{
// The tone stack's design carried out in 128-bit floating point (113-bit significand), as the
// yardstick for the engine's realisation: the engine's analog coefficients N(s) and D(s), the
// bilinear transform s = (2/T)(1 - z^-1)/(1 + z^-1) to powers of z^-1, the glide of those
// un-normalised coefficients by 0.001 of the remaining distance per sample with its stop test on
// a3 and b3 (a new rate instead starts at its design, with cleared states), and a sixth-order
// transposed direct form II. At 3.072 MHz the denominator at DC is
// about 1e-18 of its coefficients, still some 16 decimal digits above this format's rounding.
struct ToneStackReference
{
    using Wide = __float128;

    Wide targets[14] = {}; // a0..a6, b0..b6
    Wide current[14] = {};
    Wide a[7] = {}, b[7] = {};
    Wide state[6] = {};
    bool gliding = false;
    double rate = 0.0; // of the targets

    // New targets from the stack's bass, treble and sampleRate (after its computeCoefficients).
    // At the rate of the previous targets the glide carries on from the present coefficients; at a
    // new rate the filter starts at the new design from cleared states, unless no glide step has
    // run yet (the glide from zero runs the target ratios from its first step).
    void retarget (const ToneStack& stack)
    {
        // c(j, k): coefficient of z^-j in (1 - z^-1)^k (1 + z^-1)^(6-k), indexed [k][j].
        static const int c[7][7] = {
            {1, 6, 15, 20, 15, 6, 1},    {1, 4, 5, 0, -5, -4, -1},  {1, 2, -1, -4, -1, 2, 1},
            {1, 0, -3, 0, 3, 0, -1},     {1, -2, -1, 4, -1, -2, 1}, {1, -4, 5, 0, -5, 4, -1},
            {1, -6, 15, -20, 15, -6, 1},
        };
        double A[7], B[7];
        stack.analogCoefficients (A, B);
        const Wide T = Wide (1) / Wide (stack.sampleRate);
        for (int j = 0; j < 7; ++j)
        {
            Wide aj = 0, bj = 0;
            for (int k = 0; k < 7; ++k)
            {
                Wide w = 1;
                for (int i = 0; i < k; ++i)
                    w *= 2;
                for (int i = 0; i < 6 - k; ++i)
                    w *= T;
                aj += Wide (A[k]) * w * Wide (c[k][j]);
                bj += Wide (B[k]) * w * Wide (c[k][j]);
            }
            targets[j] = aj;
            targets[7 + j] = bj;
        }

        const bool newRate = stack.sampleRate != rate && current[0] != 0;
        rate = stack.sampleRate;
        gliding = !newRate;
        if (newRate)
        {
            for (int i = 0; i < 14; ++i)
                current[i] = targets[i];
            normalise();
            for (auto& s : state)
                s = 0;
        }
    }

    void glide()
    {
        if (!gliding)
            return;
        const Wide limit = Wide (1e-20);
        const Wide da3 = current[3] - targets[3], db3 = current[10] - targets[10];
        if (!(da3 > limit || -da3 > limit) && !(db3 > limit || -db3 > limit))
        {
            gliding = false;
            return;
        }
        for (int i = 0; i < 14; ++i)
            current[i] = (targets[i] - current[i]) * Wide (0.001) + current[i];
        normalise();
    }

    void normalise()
    {
        for (int k = 0; k < 7; ++k)
        {
            a[k] = current[k] / current[0];
            b[k] = current[7 + k] / current[0];
        }
    }

    double process (double input)
    {
        const Wide x = input;
        const Wide y = b[0] * x + state[0];
        for (int i = 0; i < 5; ++i)
            state[i] = b[i + 1] * x + state[i + 1] - a[i + 1] * y;
        state[5] = b[6] * x - a[6] * y;
        return (double)y;
    }

    // Puts this reference in place of the stack's realisation: the stack's glide and filter
    // routines then run it. A set-up of the stack (computeCoefficients) reinstalls the stack's own
    // glide, so call this again after each one.
    void follow (ToneStack& stack)
    {
        retarget (stack);
        followed() = this;
        stack.glide = [] (ToneStack&) { followed()->glide(); };
        stack.filter.process = [] (SixthOrderFilter&, double& sample)
        { sample = followed()->process (sample); };
    }

private:
    // The routines are plain function pointers, so the one reference in use is found here.
    static ToneStackReference*& followed()
    {
        static ToneStackReference* reference = nullptr;
        return reference;
    }
};

// Plucked bass notes: 41, 55, 73 and 98 Hz in turn, each with five harmonics falling as 1/n and
// an exponential decay, a new one every 100 ms; peak about 0.9 x level.
inline std::vector<double> bassNotes (double sampleRate, double seconds, double level = 0.4)
{
    const double pi = std::acos (-1.0);
    const double notes[] = {41.2, 55.0, 73.4, 98.0};
    const double noteLength = 0.1;
    std::vector<double> samples ((size_t)(sampleRate * seconds));
    for (size_t n = 0; n < samples.size(); ++n)
    {
        const double t = (double)n / sampleRate;
        const int note = (int)(t / noteLength);
        const double sinceOnset = t - note * noteLength;
        const double f0 = notes[note % 4];
        double x = 0.0;
        for (int h = 1; h <= 5; ++h)
            x += std::sin (2.0 * pi * f0 * h * sinceOnset) / h;
        samples[n] = level * x * std::exp (-sinceOnset * 10.0);
    }
    return samples;
}
} // namespace rozTest

#include "engine/ToneStack.h"

#include <cmath>

namespace
{
// Polynomial in s of degree at most 6, coefficient of s^k in c[k]. The network's products never
// exceed degree 6, so the truncating product below is exact.
struct Poly
{
    double c[7];
};

constexpr Poly linear (double c0, double c1)
{
    return {{c0, c1, 0.0, 0.0, 0.0, 0.0, 0.0}};
}

constexpr Poly constant (double c0)
{
    return linear (c0, 0.0);
}

const Poly s = linear (0.0, 1.0);

Poly operator+ (const Poly& p, const Poly& q)
{
    Poly r{};
    for (int k = 0; k < 7; ++k)
        r.c[k] = p.c[k] + q.c[k];
    return r;
}

Poly operator* (const Poly& p, const Poly& q)
{
    Poly r{};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; i + j < 7; ++j)
            r.c[i + j] += p.c[i] * q.c[j];
    return r;
}

Poly operator* (double x, const Poly& p)
{
    Poly r{};
    for (int k = 0; k < 7; ++k)
        r.c[k] = x * p.c[k];
    return r;
}

// e(j, k): coefficient of (z - 1)^(6-j) in (z - 1)^k (z + 1)^(6-k), that is 2^j C(6-k, j),
// indexed [k][j]. The bilinear transform's s^k term expanded around z = 1; no entry is negative.
// clang-format off
constexpr double expansionTable[7][7] = {
    { 1, 12, 60, 160, 240, 192, 64 },
    { 1, 10, 40,  80,  80,  32,  0 },
    { 1,  8, 24,  32,  16,   0,  0 },
    { 1,  6, 12,   8,   0,   0,  0 },
    { 1,  4,  4,   0,   0,   0,  0 },
    { 1,  2,  0,   0,   0,   0,  0 },
    { 1,  0,  0,   0,   0,   0,  0 },
};

// Coefficient of z^-j in (z - 1)^(6-i) z^-6, that is C(6-i, 6-j) (-1)^(j-i), indexed [i][j]:
// takes the expansion around z = 1 back to powers of z^-1.
constexpr double directFormTable[7][7] = {
    { 1, -6, 15, -20,  15, -6,  1 },
    { 0,  1, -5,  10, -10,  5, -1 },
    { 0,  0,  1,  -4,   6, -4,  1 },
    { 0,  0,  0,   1,  -3,  3, -1 },
    { 0,  0,  0,   0,   1, -2,  1 },
    { 0,  0,  0,   0,   0,  1, -1 },
    { 0,  0,  0,   0,   0,  0,  1 },
};
// clang-format on

// Change of the direct form's z^-3 coefficient for changes d[0..6] of an expanded polynomial.
double directFormThirdChange (const double* current, const double* target)
{
    return (((current[0] - target[0]) * -20.0 + (current[1] - target[1]) * 10.0) +
            (current[2] - target[2]) * -4.0) +
           (current[3] - target[3]);
}

// The normalised coefficients that the filter reads: current divided by current a0 (a[0] stays 1).
void normaliseCurrent (ToneStack& t)
{
    const double a0 = t.current[0];
    for (int k = 1; k < 7; ++k)
        t.filter.a[k] = t.current[k] / a0;
    for (int k = 0; k < 7; ++k)
        t.filter.b[k] = t.current[7 + k] / a0;
}

bool allFinite (const double (&c)[14])
{
    for (double x : c)
        if (!std::isfinite (x))
            return false;
    return true;
}

constexpr double potTrack = 100000.0; // ohms
constexpr double potEnd = 0.3;        // residual resistance of a section at the end of travel
constexpr double glideStopLimit = 1e-20;
} // namespace

ToneStack::ToneStack()
{
    filter.process = &ToneStack::process;
    glide = &ToneStack::holdCoefficients;

    for (int k = 0; k < 7; ++k)
    {
        filter.a[k] = 1.0;
        filter.b[k] = 1.0;
    }
    filter.s1 = filter.s2 = filter.s3 = filter.s4 = filter.s5 = filter.s6 = 0.0;
    for (double& c : current)
        c = 0.0;

    bass = 0.5;
    treble = 0.5;
    sampleRate = 176400.0;
    designRate = 0.0;

    computeCoefficients();

    glideRate = 0.001;
}

void ToneStack::analogCoefficients (double A[7], double B[7]) const
{
    // Arm impedances as ratios of first-order polynomials:
    //   bass input  R8 + (R3 || C6) = Pbi / Dbi     bass output R9 + (R4 || C1) = Pbo / Dbo
    //   treble input  C3 + R1 = Pti / (s C3)        treble output R2 + C4 = Pto / (s C4)
    const Poly Pbi = linear (R3 + R8, R3 * R8 * C6);
    const Poly Dbi = linear (1.0, R3 * C6);
    const Poly Pbo = linear (R4 + R9, R4 * R9 * C1);
    const Poly Dbo = linear (1.0, R4 * C1);
    const Poly Pti = linear (1.0, R1 * C3);
    const Poly Pto = linear (1.0, R2 * C4);

    const Poly Qb = Pbi * Pbo + R7 * (Pbo * Dbi + Pbi * Dbo);
    const Poly Qt = Pti * Pto + s * (R5 * (C3 * Pto + C4 * Pti));
    const Poly Wb = Pbo + R7 * Dbo;
    const Poly Wt = Pto + linear (0.0, R5 * C4);
    const Poly Ff = linear (1.0, R6 * C5); // feedback R6 || C5

    // Nodal equations at x, bw, tw and inv (held at 0 V by the ideal amplifier), solved by
    // Cramer's rule for V(out)/V(in) and cleared of the arm denominators and R5 R6 R7.
    const Poly N = (-(C2 * R6)) * (s * (Dbi * Pbo * Qt + s * (C3 * (Pto * Qb))));

    const Poly sC2Pbi = s * (C2 * Pbi);
    const Poly feedbackTerms = Dbo * (sC2Pbi + Dbi) * Qt + s * (C3 * (Dbo * Pbi * Wt)) +
                               s * ((C3 * R7) * (Dbi * Dbo * Pto)) +
                               s * (C4 * ((s * (C2 * Pti) + s * constant (C3)) * Qb)) +
                               s * (C4 * (Pti * Dbi * Wb)) + (s * s) * ((C3 * C4 * R5) * (Dbi * Pbo));
    const Poly D = Ff * (s * (C2 * (Qb * Qt)) + Dbi * Wb * Qt + s * (C3 * (Wt * Qb))) + R6 * feedbackTerms;

    for (int k = 0; k < 7; ++k)
    {
        A[k] = D.c[k];
        B[k] = N.c[k];
    }
}

void ToneStack::computeCoefficients()
{
    // current a0 is positive once a glide step has run; before that there is no design to leave,
    // and the glide from zero runs the new targets' ratios from its first step.
    const bool newRate = sampleRate != designRate && current[0] != 0.0;
    designRate = sampleRate;

    T = 1.0 / sampleRate;
    T2 = T * T;
    T3 = T2 * T;
    T4 = T3 * T;
    T5 = T4 * T;
    T6 = T5 * T;

    C1 = 2.2e-8;
    C2 = 1e-7;
    C3 = 1e-8;
    C4 = 1e-8;
    C5 = 3.3e-11;
    C6 = 2.2e-8;
    R5 = 3300.0;
    R6 = 1000000.0;
    R7 = 10000.0;
    R8 = 10000.0;
    R9 = 10000.0;

    R1 = (1.0 - treble) * potTrack + potEnd;
    R2 = treble * potTrack + potEnd;
    R3 = (1.0 - bass) * potTrack + potEnd;
    R4 = bass * potTrack + potEnd;

    double A[7], B[7];
    analogCoefficients (A, B);

    // Bilinear transform, numerator and denominator multiplied by T^6 (z + 1)^6 / z^6 and
    // expanded in powers of (z - 1): the s^k term, Ak 2^k T^(6-k) (z - 1)^k (z + 1)^(6-k),
    // contributes Ak 2^k T^(6-k) e(j, k) to the coefficient of (z - 1)^(6-j). Every coefficient
    // of D(s) is positive and every one of N(s) negative, so nothing cancels.
    const double powersOfT[7] = {T6, T5, T4, T3, T2, T, 1.0}; // T^(6-k)
    for (int j = 0; j < 7; ++j)
    {
        double aj = 0.0;
        double bj = 0.0;
        double twoToK = 1.0;
        for (int k = 0; k < 7; ++k)
        {
            aj += A[k] * twoToK * powersOfT[k] * expansionTable[k][j];
            bj += B[k] * twoToK * powersOfT[k] * expansionTable[k][j];
            twoToK *= 2.0;
        }
        targets[j] = aj;
        targets[7 + j] = bj;
    }

    // Unusable targets (a rate of 0 gives NaN) go to the glide, whose stop test keeps the last
    // coefficients.
    if (newRate && allFinite (targets))
    {
        for (int i = 0; i < 14; ++i)
            current[i] = targets[i];
        normaliseCurrent (*this);
        filter.s1 = filter.s2 = filter.s3 = filter.s4 = filter.s5 = filter.s6 = 0.0;
        glide = &ToneStack::holdCoefficients;
        return;
    }

    glide = &ToneStack::glideCoefficients;
}

void ToneStack::glideCoefficients (ToneStack& t)
{
    // Only the direct form's a3 and b3 are tested; a NaN compares as not greater and ends the
    // glide.
    const bool a3Moving = std::abs (directFormThirdChange (t.current, t.targets)) > glideStopLimit;
    const bool b3Moving = std::abs (directFormThirdChange (t.current + 7, t.targets + 7)) > glideStopLimit;
    if (!a3Moving && !b3Moving)
    {
        t.glide = &ToneStack::holdCoefficients;
        return;
    }

    for (int i = 0; i < 14; ++i)
        t.current[i] = (t.targets[i] - t.current[i]) * t.glideRate + t.current[i];

    normaliseCurrent (t);
}

void ToneStack::holdCoefficients (ToneStack&) {}

void ToneStack::directFormCoefficients (const double expanded[14], double direct[14])
{
    for (int p = 0; p < 14; p += 7)
        for (int j = 0; j < 7; ++j)
        {
            double c = 0.0;
            for (int i = 0; i <= j; ++i)
                c += expanded[p + i] * directFormTable[i][j];
            direct[p + j] = c;
        }
}

void ToneStack::process (SixthOrderFilter& f, double& sample)
{
    sample = filterSixthOrder (f, sample);
}

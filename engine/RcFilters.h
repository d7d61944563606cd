#pragma once

// The circuit's fixed RC networks. Each is an analog transfer function
//     H(s) = (b0 + b1 s + ... + bm s^m) / (a0 + a1 s + ... + am s^m)
// whose coefficients are sums of products of its component values. prepare() turns it into a
// digital filter with the bilinear transform s = (2/T) (1 - z^-1) / (1 + z^-1), no prewarping,
// and process() runs it in direct form I, one sample at a time, in place.

#include "engine/AlwaysInline.h"

#include <utility>

namespace rcfilter
{
// Bilinear transform of an order-m analog prototype. With everything multiplied by
// T^m (1 + z^-1)^m the digital coefficients are
//     Bj = sum over k of bk 2^k T^(m-k) c(k, j),   Aj likewise from the ak,
// c(k, j) being the coefficient of z^-j in (1 - z^-1)^k (1 + z^-1)^(m-k). B0..Bm go to b,
// A1..Am to a and 1/A0 to invA0; the coefficients themselves are left un-normalised.
template <int m>
void bilinearTransform (const double (&analogB)[m + 1], const double (&analogA)[m + 1], double sampleRate,
                        double (&b)[m + 1], double (&a)[m], double& invA0)
{
    const double T = 1.0 / sampleRate;
    double digitalA[m + 1] = {};

    for (int j = 0; j <= m; ++j)
        b[j] = 0.0;

    for (int k = 0; k <= m; ++k)
    {
        // c(k, 0..m): expand (1 - z^-1)^k (1 + z^-1)^(m-k) one factor at a time.
        double c[m + 1] = {1.0};
        for (int factor = 0; factor < m; ++factor)
        {
            const double sign = factor < k ? -1.0 : 1.0;
            for (int j = factor + 1; j > 0; --j)
                c[j] += sign * c[j - 1];
        }

        double weight = 1.0; // 2^k T^(m-k)
        for (int i = 0; i < k; ++i)
            weight *= 2.0;
        for (int i = k; i < m; ++i)
            weight *= T;

        for (int j = 0; j <= m; ++j)
        {
            b[j] += analogB[k] * weight * c[j];
            digitalA[j] += analogA[k] * weight * c[j];
        }
    }

    for (int j = 0; j < m; ++j)
        a[j] = digitalA[j + 1];
    invA0 = 1.0 / digitalA[0];
}

namespace
{
// Direct form I step. The 1e-25 offset on the input keeps decaying histories out of the
// denormal range. Input products are summed from the oldest to the newest, then the output
// terms are subtracted from the oldest to the newest, and both histories shift by one place:
// written out for the order at compile time (i runs 0..m-1), so that the histories can live in
// registers. Internal linkage: each file that includes this has its own copy, compiled for that
// file's instruction set.
template <int m, int... i>
ROZ_ALWAYS_INLINE double stepDirectFormI (double u, double (&y)[m], double (&x)[m], const double (&b)[m + 1],
                                          const double (&a)[m], double invA0,
                                          std::integer_sequence<int, i...>)
{
    const double x0 = u + 1e-25;

    // The input terms from index m - i down to 1, then B0.
    double sum = b[m] * x[m - 1];
    ((i < m - 1 ? (void)(sum += b[m - 1 - i] * x[m - 2 - i]) : (void)0), ...);
    sum += b[0] * x0;
    ((void)(sum -= a[m - 1 - i] * y[m - 1 - i]), ...);
    const double y0 = sum * invA0;

    ((i < m - 1 ? (void)(x[m - 1 - i] = x[m - 2 - i], y[m - 1 - i] = y[m - 2 - i]) : (void)0), ...);
    x[0] = x0;
    y[0] = y0;
    return y0;
}

// The step above on a filter's histories y, x and coefficients b, a, invA0, in place.
template <int m>
ROZ_ALWAYS_INLINE void processDirectFormI (double& sample, double (&y)[m], double (&x)[m],
                                           const double (&b)[m + 1], const double (&a)[m], double invA0)
{
    sample = stepDirectFormI<m> (sample, y, x, b, a, invA0, std::make_integer_sequence<int, m>{});
}
} // namespace

// The state and digital coefficients of an order-m filter, newest history entry first.
template <int m>
struct DirectFormIFilter
{
    static constexpr int order = m;

    double y[m] = {};     // y[n-1] ... y[n-m]
    double x[m] = {};     // x[n-1] ... x[n-m], offset included
    double b[m + 1] = {}; // B0 ... Bm
    double a[m] = {};     // A1 ... Am
    double invA0 = 0.0;

    void process (double& sample) { processDirectFormI (sample, y, x, b, a, invA0); }
};
} // namespace rcfilter

// Passive bridged capacitor-resistor ladder ahead of the op-amp stages: blocks DC, cuts the low
// mids (about -19 dB near 1 kHz) and passes the highs at unity gain.
//   Ca in-A, Ca A-B, Ca B-M, Ca M-out, Ra A-gnd, Rb B-gnd, Rc in-M (bridge), Rc out-gnd.
struct FourthOrderRcFilter : rcfilter::DirectFormIFilter<4>
{
    static constexpr double Ra = 2.2e3;
    static constexpr double Rb = 22e3;
    static constexpr double Rc = 100e3;
    static constexpr double Ca = 22e-9;

    // Computes the coefficients for the rate and clears the histories.
    void prepare (double sampleRate);
};

// Resistive divider into a unity-gain Sallen-Key low-pass (ideal op-amp follower, + input at Y):
//   Ra in-P, Rb P-gnd, Rb P-X, C2 + Ra in series X-gnd, Rb X-Y, C1 X-out, C3 Y-gnd.
// DC gain 22/32; poles include a complex pair near 5.8 kHz.
struct ThirdOrderRcFilterA : rcfilter::DirectFormIFilter<3>
{
    static constexpr double Ra = 10e3;
    static constexpr double Rb = 22e3;
    static constexpr double C1 = 10e-9;
    static constexpr double C2 = 47e-9;
    static constexpr double C3 = 470e-12;

    void prepare (double sampleRate);
};

// Passive bridged-T followed by an RC low-pass; its zeros are a complex pair near 424 Hz.
//   C3 in-M, C2 M-N, R1 M-gnd, R2 in-N (bridge), R3 N-Q, R4 Q-out, C1 out-gnd.
struct ThirdOrderRcFilterB : rcfilter::DirectFormIFilter<3>
{
    static constexpr double R1 = 6.2e3;
    static constexpr double R2 = 22e3;
    static constexpr double R3 = 33e3;
    static constexpr double R4 = 39e3;
    static constexpr double C1 = 1e-9;
    static constexpr double C2 = 47e-9;
    static constexpr double C3 = 22e-9;

    void prepare (double sampleRate);
};

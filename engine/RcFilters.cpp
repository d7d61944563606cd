#include "engine/RcFilters.h"

namespace
{
template <int m>
void clearHistory (double (&y)[m], double (&x)[m])
{
    for (int i = 0; i < m; ++i)
    {
        y[i] = 0.0;
        x[i] = 0.0;
    }
}
} // namespace

void FourthOrderRcFilter::prepare (double sampleRate)
{
    // Numerator and denominator of V(out)/V(in), powers of s from 0 to 4: one zero at DC,
    // unity gain at high frequencies, four real poles.
    const double analogB[order + 1] = {0.0, Ca * Rc, 2.0 * Ca * Ca * Rc * (Ra + Rb),
                                       3.0 * Ca * Ca * Ca * Ra * Rb * Rc,
                                       Ca * Ca * Ca * Ca * Ra * Rb * Rc * Rc};
    const double analogA[order + 1] = {1.0, Ca * (2.0 * Ra + 2.0 * Rb + 3.0 * Rc),
                                       Ca * Ca * (3.0 * Ra * Rb + 6.0 * Ra * Rc + 5.0 * Rb * Rc + Rc * Rc),
                                       Ca * Ca * Ca * Rc * (7.0 * Ra * Rb + 2.0 * Ra * Rc + Rb * Rc),
                                       Ca * Ca * Ca * Ca * Ra * Rb * Rc * Rc};

    rcfilter::bilinearTransform (analogB, analogA, sampleRate, b, a, invA0);
    clearHistory (y, x);
}

void ThirdOrderRcFilterA::prepare (double sampleRate)
{
    // Both polynomials carry the dimension of a resistance; only their ratio matters.
    // DC gain Rb / (Ra + Rb) = 0.6875.
    const double analogB[order + 1] = {Rb, C2 * Ra * Rb, 0.0, 0.0};
    const double analogA[order + 1] = {
        Ra + Rb, C3 * (3.0 * Ra * Rb + 2.0 * Rb * Rb) + C2 * (3.0 * Ra * Rb + Ra * Ra + Rb * Rb),
        C3 * (C1 * (2.0 * Ra * Rb * Rb + Rb * Rb * Rb) +
              C2 * (4.0 * Ra * Rb * Rb + 3.0 * Ra * Ra * Rb + Rb * Rb * Rb)),
        C1 * C2 * C3 * (Ra * Rb * Rb * Rb + 2.0 * Ra * Ra * Rb * Rb)};

    rcfilter::bilinearTransform (analogB, analogA, sampleRate, b, a, invA0);
    clearHistory (y, x);
}

void ThirdOrderRcFilterB::prepare (double sampleRate)
{
    // Unity gain at DC; the bridged-T's complex zero pair notches the low mids.
    const double analogB[order + 1] = {1.0, R1 * (C2 + C3), R1 * R2 * C2 * C3, 0.0};
    const double analogA[order + 1] = {1.0, C1 * (R2 + R3 + R4) + C2 * (R1 + R2) + C3 * R1,
                                       C1 * C3 * R1 * (R2 + R3 + R4) +
                                           C1 * C2 * (R1 * R2 + R1 * R3 + R1 * R4 + R2 * R3 + R2 * R4) +
                                           C2 * C3 * R1 * R2,
                                       C1 * C2 * C3 * R1 * R2 * (R3 + R4)};

    rcfilter::bilinearTransform (analogB, analogA, sampleRate, b, a, invA0);
    clearHistory (y, x);
}

#include "engine/AllpassSection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ROZ_PAIR_SIMD_SSE2 1
#endif

AllpassSection::AllpassSection (double coefficient) noexcept
    : a (coefficient)
    , aSquared (coefficient * coefficient)
    , oneMinusASquared (1.0 - coefficient * coefficient)
{
    const double pairs[9][2] = {{1.0, 1.0}, {aSquared, aSquared}, {a, a},
                                {a, a},     {1.0, 1.0},           {oneMinusASquared, 1.0},
                                {0.0, 0.0}, {0.0, aSquared},      {a, a}};
    for (int i = 0; i < 9; ++i)
    {
        pairSimdCoefficients[i][0] = pairs[i][0];
        pairSimdCoefficients[i][1] = pairs[i][1];
    }

    // y0 = a x0 + x[-2] - a y[-2]
    // y1 = a x1 + x[-1] - a y[-1]
    // y2 = a x2 + (1 - a^2) x0 - a x[-2] + a^2 y[-2]
    // y3 = a x3 + (1 - a^2) x1 - a x[-1] + a^2 y[-1]
    const double matrix[8][4] = {
        {0.0, 0.0, 0.0, a},              // x3
        {0.0, 0.0, a, 0.0},              // x2
        {0.0, a, 0.0, oneMinusASquared}, // x1
        {a, 0.0, oneMinusASquared, 0.0}, // x0
        {0.0, 1.0, 0.0, -a},             // x[-1]
        {1.0, 0.0, -a, 0.0},             // x[-2]
        {0.0, -a, 0.0, aSquared},        // y[-1]
        {-a, 0.0, aSquared, 0.0},        // y[-2]
    };
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col)
            blockMatrix[row][col] = static_cast<float> (matrix[row][col]);

    reset();
    enableFlushToZero();
}

void AllpassSection::reset() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        inHistory[i] = 0.0;
        outHistory[i] = 0.0;
    }
    prevOutLane1 = 0.0;
    prevOutLane0 = 0.0;
    prevInLane1 = 0.0;
    prevInLane0 = 0.0;
    for (auto& s : blockState)
        s = 0.0f;
}

void AllpassSection::processFloatBlock (float* samples, int numSamples) noexcept
{
    using FVO = juce::FloatVectorOperations;

    if (numSamples <= 0)
        return;

    float xm2 = blockState[0];
    float xm1 = blockState[1];
    float ym2 = blockState[2];
    float ym1 = blockState[3];

    const int groupedSamples = numSamples - numSamples % 4;
    for (int i = 0; i < groupedSamples; i += 4)
    {
        float* x = samples + i;
        const float values[8] = {x[3], x[2], x[1], x[0], xm1, xm2, ym1, ym2};

        alignas (16) float sum[4];
        alignas (16) float product[4];
        FVO::fill (sum, 0.0f, 4);
        for (int row = 0; row < 8; ++row)
        {
            FVO::multiply (product, blockMatrix[row], values[row], 4);
            FVO::add (sum, product, 4);
        }

        xm2 = x[2];
        xm1 = x[3];
        ym2 = sum[2];
        ym1 = sum[3];
        for (int k = 0; k < 4; ++k)
            x[k] = sum[k];
    }

    // Tail of one to three samples: the z^-2 recursion itself, y[n] = a (x[n] - y[n-2]) + x[n-2].
    const float af = static_cast<float> (a);
    for (int i = groupedSamples; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = af * (x - ym2) + xm2;
        xm2 = xm1;
        xm1 = x;
        ym2 = ym1;
        ym1 = y;
        samples[i] = y;
    }

    blockState[0] = xm2;
    blockState[1] = xm1;
    blockState[2] = ym2;
    blockState[3] = ym1;
}

// Two steps of y = a x + x1 - a y1 per lane. With x1, y1 the lane states before the first step:
//   first:  ya = a xa + x1 - a y1
//   second: yb = a xb + xa - a ya = a xb + xa - a^2 xa - a x1 + a^2 y1
void AllpassSection::processPairSimd (double* v) noexcept
{
#if ROZ_PAIR_SIMD_SSE2
    const __m128d coeffA = _mm_load_pd (pairSimdCoefficients[2]);
    const __m128d coeffA2 = _mm_load_pd (pairSimdCoefficients[1]);
    const __m128d offset = _mm_set1_pd (denormalOffset);
    const __m128d xa = _mm_loadu_pd (v);
    const __m128d xb = _mm_loadu_pd (v + 2);
    const __m128d x1 = _mm_set_pd (prevInLane1, prevInLane0); // (lane 0, lane 1)
    const __m128d y1 = _mm_set_pd (prevOutLane1, prevOutLane0);

    __m128d ya = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (coeffA, xa), x1), _mm_mul_pd (coeffA, y1));
    __m128d yb = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (coeffA, xb), xa), _mm_mul_pd (coeffA2, xa));
    yb = _mm_add_pd (_mm_sub_pd (yb, _mm_mul_pd (coeffA, x1)), _mm_mul_pd (coeffA2, y1));
    ya = _mm_sub_pd (_mm_add_pd (ya, offset), offset);
    yb = _mm_sub_pd (_mm_add_pd (yb, offset), offset);

    alignas (16) double lastIn[2];
    alignas (16) double lastOut[2];
    _mm_store_pd (lastIn, xb);
    _mm_store_pd (lastOut, yb);
    _mm_storeu_pd (v, ya);
    _mm_storeu_pd (v + 2, yb);
    prevInLane0 = lastIn[0];
    prevInLane1 = lastIn[1];
    prevOutLane0 = lastOut[0];
    prevOutLane1 = lastOut[1];
#else
    const double ca = pairSimdCoefficients[2][0];
    const double ca2 = pairSimdCoefficients[1][0];
    double* const x1[2] = {&prevInLane0, &prevInLane1};
    double* const y1[2] = {&prevOutLane0, &prevOutLane1};
    for (int lane = 0; lane < 2; ++lane)
    {
        const double xa = v[lane];
        const double xb = v[lane + 2];
        double ya = ca * xa + *x1[lane] - ca * *y1[lane];
        double yb = ca * xb + xa - ca2 * xa - ca * *x1[lane] + ca2 * *y1[lane];
        flushDenormal (ya);
        flushDenormal (yb);
        *x1[lane] = xb;
        *y1[lane] = yb;
        v[lane] = ya;
        v[lane + 2] = yb;
    }
#endif
}

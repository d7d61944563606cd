/*
 * Runs the half-band stages in cascade, upwards from stage 0 and downwards to stage 0. setFactor
 * picks the static routines that processUp and processDown then call through pointers. The double
 * routines cut a block into stretches of at most 256 base-rate samples, which the two scratch
 * buffers are sized for. Both directions use those buffers, so up and down calls on one object
 * must take turns. Allpass and stage states stay in the object between calls, and the float path
 * uses the same step 0 allpass and stage as the double one.
 */
#include "engine/Oversampler.h"

#include <algorithm>

Oversampler::Oversampler()
    : halfSampleDelays{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}
    , workPairs{}
{
    // The stages are complete members, so a failure in a later design still destroys (and frees
    // the chains of) every stage designed before it.
    upStages[0].designHalfband (true);
    upStages[1].designHalfband (false);
    upStages[2].designHalfband (false);
    for (auto& stage : downStages)
        stage.designHalfband (true);

    // The pair matches factor's initial 4, so a first setFactor (4) sees no change and skips its
    // reset; the one below covers that case.
    upsample = upsample4x;
    upsampleFloat = upsample2xFloat;
    downsample = downsample4x;
    reset();
}

void Oversampler::setFactor (int n) noexcept
{
    const int previous = factor;
    switch (n)
    {
        case 2:
            factor = 2;
            upsample = upsample2x;
            downsample = downsample2x;
            upsampleFloat = upsample2xFloat;
            break;
        // Factors other than 2 leave upsampleFloat alone: it doubles the rate whatever the factor.
        case 4:
            factor = 4;
            upsample = upsample4x;
            downsample = downsample4x;
            break;
        case 8:
            factor = 8;
            upsample = upsample8x;
            downsample = downsample8x;
            break;
        default:
            factor = 1;
            upsample = passThrough;
            downsample = passThrough;
            break;
    }
    // The stored factor is compared, not n: going from 1 to 3 stores 1 again and resets nothing.
    if (factor != previous)
        reset();
}

void Oversampler::reset() noexcept
{
    for (auto& stage : upStages)
        stage.reset();
    for (auto& stage : downStages)
        stage.reset();
}

void Oversampler::clear() noexcept
{
    for (auto& stage : upStages)
        stage.clear();
    for (auto& stage : downStages)
        stage.clear();
    // The allpass feeds y1 back, so a NaN left there would spoil every later output.
    for (auto& delay : halfSampleDelays)
        delay = {0.0, 0.0};
}

void Oversampler::passThrough (Oversampler*, const double* in, double* out, int numSamples)
{
    // A negative count would hand std::copy a reversed range.
    if (numSamples > 0)
        std::copy (in, in + numSamples, out);
}

void Oversampler::upsample2x (Oversampler* self, const double* in, double* out, int numSamples)
{
    // 300 samples run as 256 and 44, the second stretch writing from out + 512.
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        self->upStepBlock (0, in + start, out + 2 * start, n);
    }
}

void Oversampler::upsample4x (Oversampler* self, const double* in, double* out, int numSamples)
{
    // Step 1 sees one continuous stream at twice the rate: u0, u1 of every input sample in turn.
    double* const u = self->intermediate;
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        self->upStepBlock (0, in + start, u, n);
        self->upStepBlock (1, u, out + 4 * start, 2 * n);
    }
}

void Oversampler::upsample8x (Oversampler* self, const double* in, double* out, int numSamples)
{
    // Step 1 leaves its 4n samples in the second half of out's stretch; step 2 has read all of
    // them into its interleaved stream before its stage writes the 8n samples over them.
    double* const u = self->intermediate;
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        double* const o = out + 8 * start;
        self->upStepBlock (0, in + start, u, n);
        // The offset follows n, so a short last stretch stays inside out: n = 44 puts 176 samples
        // at o[176] to o[351].
        self->upStepBlock (1, u, o + 4 * n, 2 * n);
        self->upStepBlock (2, o + 4 * n, o, 4 * n);
    }
}

void Oversampler::downsample2x (Oversampler* self, const double* in, double* out, int numSamples)
{
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        self->downStepBlock (0, in + 2 * start, out + start, n);
    }
}

void Oversampler::downsample4x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double* const w = self->intermediate;
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        self->downStepBlock (1, in + 4 * start, w, 2 * n);
        self->downStepBlock (0, w, out + start, n);
    }
}

void Oversampler::downsample8x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double* const w = self->intermediate;
    double* const z = self->interleaved;
    for (int start = 0; start < numSamples; start += stretchSize)
    {
        const int n = std::min (stretchSize, numSamples - start);
        // For n = 256, 2048 inputs become 1024 in w, filling it, then 512 in z and 256 in out.
        // Down steps never write interleaved themselves, so it is free to serve as z.
        self->downStepBlock (2, in + 8 * start, w, 4 * n);
        self->downStepBlock (1, w, z, 2 * n);
        self->downStepBlock (0, z, out + start, n);
    }
}

void Oversampler::upsample2xFloat (Oversampler* self, const float* in, float* out, int numSamples)
{
    constexpr int maxStretch = HalfbandStage::bufferSize / 2;
    const double c = static_cast<double> (halfSampleCoefficientFloat);
    HalfSampleDelay& delay = self->halfSampleDelays[0];

    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxStretch);
        for (int k = 0; k < n; ++k)
            out[2 * k + 1] = in[k];

        // The half-sample allpass in double precision on the float input, its output rounded to
        // float and kept rounded as the next y1.
        for (int k = 0; k < n; ++k)
        {
            // From a cleared state, inputs 1, 1 give about 0.333, then 0.667 * 0.333 + 1 = 1.222.
            const double x = in[k];
            const float d = static_cast<float> ((x - delay.y1) * c + delay.x1);
            delay.x1 = x;
            delay.y1 = d;
            out[2 * k] = d;
        }

        self->upStages[0].processFloatBlock (out, 2 * n);

        in += n;
        out += 2 * n;
        numSamples -= n;
    }
}

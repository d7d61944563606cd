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

void Oversampler::passThrough (Oversampler*, const double* in, double* out, int numSamples)
{
    if (numSamples > 0)
        std::copy (in, in + numSamples, out);
}

void Oversampler::upsample2x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double* const u = self->workPairs[0];
    for (int i = 0; i < numSamples; ++i)
    {
        self->upStep (0, in[i], u);
        out[2 * i] = u[0];
        out[2 * i + 1] = u[1];
    }
}

void Oversampler::upsample4x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double* const u = self->workPairs[0];
    double* const t01 = self->workPairs[1];
    double* const t23 = self->workPairs[2];
    for (int i = 0; i < numSamples; ++i)
    {
        self->upStep (0, in[i], u);
        self->upStep (1, u[0], t01);
        self->upStep (1, u[1], t23);
        double* const o = out + 4 * i;
        o[0] = t01[0];
        o[1] = t01[1];
        o[2] = t23[0];
        o[3] = t23[1];
    }
}

void Oversampler::upsample8x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double (*const w)[2] = self->workPairs;
    for (int i = 0; i < numSamples; ++i)
    {
        self->upStep (0, in[i], w[0]);
        self->upStep (1, w[0][0], w[1]);
        self->upStep (1, w[0][1], w[2]);
        self->upStep (2, w[1][0], w[3]);
        self->upStep (2, w[1][1], w[4]);
        self->upStep (2, w[2][0], w[5]);
        self->upStep (2, w[2][1], w[6]);
        double* const o = out + 8 * i;
        for (int k = 0; k < 4; ++k)
        {
            o[2 * k] = w[3 + k][0];
            o[2 * k + 1] = w[3 + k][1];
        }
    }
}

void Oversampler::downsample2x (Oversampler* self, const double* in, double* out, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = self->downStep (0, in[2 * i], in[2 * i + 1], self->workPairs[0]);
}

void Oversampler::downsample4x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double (*const w)[2] = self->workPairs;
    for (int i = 0; i < numSamples; ++i)
    {
        const double* const x = in + 4 * i;
        const double w0 = self->downStep (1, x[0], x[1], w[0]);
        const double w1 = self->downStep (1, x[2], x[3], w[1]);
        out[i] = self->downStep (0, w0, w1, w[2]);
    }
}

void Oversampler::downsample8x (Oversampler* self, const double* in, double* out, int numSamples)
{
    double (*const w)[2] = self->workPairs;
    for (int i = 0; i < numSamples; ++i)
    {
        const double* const x = in + 8 * i;
        const double w0 = self->downStep (2, x[0], x[1], w[0]);
        const double w1 = self->downStep (2, x[2], x[3], w[1]);
        const double w2 = self->downStep (2, x[4], x[5], w[2]);
        const double w3 = self->downStep (2, x[6], x[7], w[3]);
        const double z0 = self->downStep (1, w0, w1, w[4]);
        const double z1 = self->downStep (1, w2, w3, w[5]);
        out[i] = self->downStep (0, z0, z1, w[6]);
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

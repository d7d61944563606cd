#pragma once

// The wavefront of CircuitChannel::processBlock (see CircuitBlock.cpp): the stages' states on
// locals and the time steps of the wavefront. Included by CircuitBlock.cpp and by
// CircuitBlockAvx512.cpp, which compile it for different instruction sets. Everything here has
// internal linkage, so the two never share a compiled function, and it calls no inline function
// of the stages' records (whose single out-of-line copy the linker could take from either file).
// It copies the fields a stage's step reads into a local record under the same names and runs
// the step through the function of internal linkage that the stage's header provides, the one
// the stage's own per-sample routine calls: the arithmetic is written once, and every file
// compiles its own copy of it.
#include "engine/AlwaysInline.h"
#include "engine/CircuitChannel.h"

#include <utility>

namespace
{
// RcHighPass on locals, stepped by stepRcHighPass.
struct HighPassState
{
    double G, R, k, state, input, output;

    explicit HighPassState (const RcHighPass& hp)
        : G (hp.G)
        , R (hp.R)
        , k (hp.k)
        , state (hp.state)
        , input (hp.input)
        , output (hp.output)
    {
    }

    void writeBack (RcHighPass& hp) const
    {
        hp.state = state;
        hp.input = input;
        hp.output = output;
    }

    ROZ_ALWAYS_INLINE double step (double x) { return stepRcHighPass (*this, x); }
};

// OpAmpClippingStage on locals, run by processOpAmpStage with the branch-free read of the rail
// curve.
template <typename Circuit>
struct OpAmpState
{
    double predictS1Weight, predictS2Weight, predictS3Weight, predictVinWeight;
    double outputS1Weight, outputS2Weight, outputClippedWeight;
    double minusS1Weight, minusS2Weight, minusVOutWeight;
    double legVMinus, legS2, recipA;
    double historyG1, historyG2, historyG3;
    double s1, s2, s3;
    double vin, vMinus, vOut, vLeg, vAmp;
    const LookupTable table;

    explicit OpAmpState (const OpAmpClippingStage<Circuit>& stage)
        : predictS1Weight (stage.predictS1Weight)
        , predictS2Weight (stage.predictS2Weight)
        , predictS3Weight (stage.predictS3Weight)
        , predictVinWeight (stage.predictVinWeight)
        , outputS1Weight (stage.outputS1Weight)
        , outputS2Weight (stage.outputS2Weight)
        , outputClippedWeight (stage.outputClippedWeight)
        , minusS1Weight (stage.minusS1Weight)
        , minusS2Weight (stage.minusS2Weight)
        , minusVOutWeight (stage.minusVOutWeight)
        , legVMinus (stage.legVMinus)
        , legS2 (stage.legS2)
        , recipA (stage.recipA)
        , historyG1 (stage.historyG1)
        , historyG2 (stage.historyG2)
        , historyG3 (stage.historyG3)
        , s1 (stage.s1)
        , s2 (stage.s2)
        , s3 (stage.s3)
        , vin (stage.vin)
        , vMinus (stage.vMinus)
        , vOut (stage.vOut)
        , vLeg (stage.vLeg)
        , vAmp (stage.vAmp)
        , table (*stage.table)
    {
    }

    void writeBack (OpAmpClippingStage<Circuit>& stage) const
    {
        stage.s1 = s1;
        stage.s2 = s2;
        stage.s3 = s3;
        stage.vin = vin;
        stage.vMinus = vMinus;
        stage.vOut = vOut;
        stage.vLeg = vLeg;
        stage.vAmp = vAmp;
    }

    ROZ_ALWAYS_INLINE double process (double u) { return processOpAmpStage<Circuit, true> (*this, table, u); }
};

// rcfilter::DirectFormIFilter on locals, run by rcfilter::processDirectFormI.
template <int m>
struct DirectFormIState
{
    double y[m], x[m], b[m + 1], a[m], invA0;

    explicit DirectFormIState (const rcfilter::DirectFormIFilter<m>& f)
        : invA0 (f.invA0)
    {
        for (int i = 0; i < m; ++i)
        {
            y[i] = f.y[i];
            x[i] = f.x[i];
            a[i] = f.a[i];
        }
        for (int i = 0; i <= m; ++i)
            b[i] = f.b[i];
    }

    void writeBack (rcfilter::DirectFormIFilter<m>& f) const
    {
        for (int i = 0; i < m; ++i)
        {
            f.y[i] = y[i];
            f.x[i] = x[i];
        }
    }

    ROZ_ALWAYS_INLINE double process (double u)
    {
        rcfilter::processDirectFormI (u, y, x, b, a, invA0);
        return u;
    }
};

// BlendNetwork on locals, solved by processBlendNetwork.
struct BlendState
{
    double R1, R2, R3, G, R2G, R1G, twoG, wiperDenominator, seriesNodeDenominator, level;
    double state, output, seriesNode;

    explicit BlendState (const BlendNetwork& b)
        : R1 (b.R1)
        , R2 (b.R2)
        , R3 (b.R3)
        , G (b.G)
        , R2G (b.R2G)
        , R1G (b.R1G)
        , twoG (b.twoG)
        , wiperDenominator (b.wiperDenominator)
        , seriesNodeDenominator (b.seriesNodeDenominator)
        , level (b.level)
        , state (b.state)
        , output (b.output)
        , seriesNode (b.seriesNode)
    {
    }

    void writeBack (BlendNetwork& b) const
    {
        b.state = state;
        b.output = output;
        b.seriesNode = seriesNode;
    }

    ROZ_ALWAYS_INLINE double process (double dry, double wet)
    {
        return processBlendNetwork (*this, dry, wet);
    }
};

// The tone stack's filter on locals, for a settled tone stack whose coefficients stay put for the
// block, run by filterSixthOrder as ToneStack::process runs it.
struct ToneFilterState
{
    double a[7], b[7];
    double s1, s2, s3, s4, s5, s6;

    explicit ToneFilterState (const SixthOrderFilter& f)
        : s1 (f.s1)
        , s2 (f.s2)
        , s3 (f.s3)
        , s4 (f.s4)
        , s5 (f.s5)
        , s6 (f.s6)
    {
        for (int i = 0; i < 7; ++i)
        {
            a[i] = f.a[i];
            b[i] = f.b[i];
        }
    }

    void writeBack (SixthOrderFilter& f) const
    {
        f.s1 = s1;
        f.s2 = s2;
        f.s3 = s3;
        f.s4 = s4;
        f.s5 = s5;
        f.s6 = s6;
    }

    ROZ_ALWAYS_INLINE double process (double x) { return filterSixthOrder (*this, x); }
};

// The stages of the wavefront with their states, and what passes between them: out[s] is what
// stage s made at the last time step. With withToneStack the settled tone stack (stage 7) and the
// output high-pass (stage 8) are part of the wavefront; otherwise it ends at the blend high-pass.
template <bool withToneStack>
struct CircuitWave
{
    static constexpr int numStages = withToneStack ? 9 : 7;
    static constexpr int blendStage = 6;

    double inputGain;
    HighPassState inputHighPass;
    DirectFormIState<4> fourthOrderFilter;
    OpAmpState<PresenceCircuit> presenceStage;
    OpAmpState<DriveCircuit> driveStage;
    DirectFormIState<3> thirdOrderFilterA;
    DirectFormIState<3> thirdOrderFilterB;
    BlendState blendNetwork;
    HighPassState blendHighPass;
    ToneFilterState toneFilter;
    HighPassState outputHighPass;

    double out[numStages - 1];

    explicit CircuitWave (const CircuitChannel& c)
        : inputGain (c.controls[CircuitChannel::inputGainControl].value)
        , inputHighPass (c.inputHighPass)
        , fourthOrderFilter (c.fourthOrderFilter)
        , presenceStage (c.presenceStage)
        , driveStage (c.driveStage)
        , thirdOrderFilterA (c.thirdOrderFilterA)
        , thirdOrderFilterB (c.thirdOrderFilterB)
        , blendNetwork (c.blendNetwork)
        , blendHighPass (c.blendHighPass)
        , toneFilter (c.toneStack.filter)
        , outputHighPass (c.outputHighPass)
        , out{}
    {
    }

    void writeBack (CircuitChannel& c) const
    {
        inputHighPass.writeBack (c.inputHighPass);
        fourthOrderFilter.writeBack (c.fourthOrderFilter);
        presenceStage.writeBack (c.presenceStage);
        driveStage.writeBack (c.driveStage);
        thirdOrderFilterA.writeBack (c.thirdOrderFilterA);
        thirdOrderFilterB.writeBack (c.thirdOrderFilterB);
        blendNetwork.writeBack (c.blendNetwork);
        blendHighPass.writeBack (c.blendHighPass);
        if constexpr (withToneStack)
        {
            toneFilter.writeBack (c.toneStack.filter);
            outputHighPass.writeBack (c.outputHighPass);
        }
    }

    // Stage s at time t works on sample t - s.
    template <int s>
    ROZ_ALWAYS_INLINE void stage (double* samples, int t)
    {
        if constexpr (s == 0)
        {
            const double y0 = inputHighPass.step (samples[t] * inputGain);
            out[0] = y0;
            // The dry copy waits in the sample's own place until the blend network takes it.
            samples[t] = y0;
        }
        else if constexpr (s == blendStage)
        {
            // The blend network's result already carries the Output level; 2.2 is the make-up
            // gain of the output buffer.
            const double b = blendNetwork.process (samples[t - s], out[s - 1]) * 2.2;
            const double y = blendHighPass.step (b);
            if constexpr (withToneStack)
                out[s] = y;
            else
                samples[t - s] = y;
        }
        else if constexpr (s == blendStage + 1)
        {
            out[s] = toneFilter.process (out[s - 1] + 1e-25);
        }
        else if constexpr (s == blendStage + 2)
        {
            // The output stage inverts.
            samples[t - s] = 0.0 - outputHighPass.step (out[s - 1]);
        }
        else
        {
            double v = out[s - 1];
            if constexpr (s == 1)
                v = fourthOrderFilter.process (v);
            else if constexpr (s == 2)
                v = presenceStage.process (v);
            else if constexpr (s == 3)
                v = driveStage.process (v);
            else if constexpr (s == 4)
                v = thirdOrderFilterA.process (v);
            else
                v = thirdOrderFilterB.process (v);
            out[s] = v;
        }
    }

    // One time step with stages lo..hi active, the last first, so that each reads what the stage
    // before it made at the previous time step.
    template <int lo, int hi>
    ROZ_ALWAYS_INLINE void step (double* samples, int t)
    {
        stepDown<lo, hi> (samples, t, std::make_integer_sequence<int, hi - lo + 1>{});
    }

    template <int lo, int hi, int... i>
    ROZ_ALWAYS_INLINE void stepDown (double* samples, int t, std::integer_sequence<int, i...>)
    {
        (stage<hi - i> (samples, t), ...);
    }

    template <int... t>
    ROZ_ALWAYS_INLINE void fill (double* samples, std::integer_sequence<int, t...>)
    {
        (step<0, t> (samples, t), ...);
    }

    template <int... d>
    ROZ_ALWAYS_INLINE void drain (double* samples, int n, std::integer_sequence<int, d...>)
    {
        (step<d + 1, numStages - 1> (samples, n + d), ...);
    }

    // The whole block, numSamples >= numStages: filling, the full wavefront, draining.
    ROZ_ALWAYS_INLINE void run (double* samples, int numSamples)
    {
        fill (samples, std::make_integer_sequence<int, numStages - 1>{});

        for (int t = numStages - 1; t < numSamples; ++t)
            step<0, numStages - 1> (samples, t);

        drain (samples, numSamples, std::make_integer_sequence<int, numStages - 1>{});
    }
};
// The wavefront over numSamples >= CircuitWave<withToneStack>::numStages samples, in place; the
// states, the last node voltages and samples written back to the channel's record.
template <bool withToneStack>
void runCircuitWave (CircuitChannel& c, double* samples, int numSamples)
{
    CircuitWave<withToneStack> wave (c);
    wave.run (samples, numSamples);
    wave.writeBack (c);
    c.drySample = wave.inputHighPass.output;
    if constexpr (withToneStack)
        c.workingSample = wave.outputHighPass.output;
}
} // namespace

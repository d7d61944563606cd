#pragma once

// The wavefront of CircuitChannel::processBlock (see CircuitBlock.cpp): the stages' states on
// locals and the time steps of the wavefront. Included by CircuitBlock.cpp and by
// CircuitBlockAvx512.cpp, which compile it for different instruction sets. Everything here has
// internal linkage, so the two never share a compiled function, and it calls no inline function
// of the stages' records (whose single out-of-line copy the linker could take from either file).
// It runs each stage on a local copy of its record (or of the fields its sample reads, under the
// same names) through the function of internal linkage that the stage's header provides, the one
// the stage's own per-sample routine calls: the arithmetic is written once, and every file
// compiles its own copy of it.
#include "engine/AlwaysInline.h"
#include "engine/CircuitChannel.h"

#include <utility>

namespace
{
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

// rcfilter::processDirectFormI on a local copy of a fixed RC filter, returning the sample.
template <int m>
ROZ_ALWAYS_INLINE double processDirectFormI (rcfilter::DirectFormIFilter<m>& f, double u)
{
    rcfilter::processDirectFormI (u, f.y, f.x, f.b, f.a, f.invA0);
    return u;
}

// The stages of the wavefront with their states, and what passes between them: out[s] is what
// stage s made at the last time step. With withToneStack the settled tone stack (stage 7) and the
// output high-pass (stage 8) are part of the wavefront; otherwise it ends at the blend high-pass.
template <bool withToneStack>
struct CircuitWave
{
    static constexpr int numStages = withToneStack ? 9 : 7;
    static constexpr int blendStage = 6;

    double inputGain;
    // Local copies of the records that are plain values; the op-amp stages, which own their rail
    // curves, copy what their sample reads.
    RcHighPass inputHighPass;
    rcfilter::DirectFormIFilter<4> fourthOrderFilter;
    OpAmpState<PresenceCircuit> presenceStage;
    OpAmpState<DriveCircuit> driveStage;
    rcfilter::DirectFormIFilter<3> thirdOrderFilterA;
    rcfilter::DirectFormIFilter<3> thirdOrderFilterB;
    BlendNetwork blendNetwork;
    RcHighPass blendHighPass;
    SixthOrderFilter toneFilter;
    RcHighPass outputHighPass;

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
        c.inputHighPass = inputHighPass;
        static_cast<rcfilter::DirectFormIFilter<4>&> (c.fourthOrderFilter) = fourthOrderFilter;
        presenceStage.writeBack (c.presenceStage);
        driveStage.writeBack (c.driveStage);
        static_cast<rcfilter::DirectFormIFilter<3>&> (c.thirdOrderFilterA) = thirdOrderFilterA;
        static_cast<rcfilter::DirectFormIFilter<3>&> (c.thirdOrderFilterB) = thirdOrderFilterB;
        c.blendNetwork = blendNetwork;
        c.blendHighPass = blendHighPass;
        if constexpr (withToneStack)
        {
            c.toneStack.filter = toneFilter;
            c.outputHighPass = outputHighPass;
        }
    }

    // Stage s at time t works on sample t - s.
    template <int s>
    ROZ_ALWAYS_INLINE void stage (double* samples, int t)
    {
        if constexpr (s == 0)
        {
            const double y0 = stepRcHighPass (inputHighPass, samples[t] * inputGain);
            out[0] = y0;
            // The dry copy waits in the sample's own place until the blend network takes it.
            samples[t] = y0;
        }
        else if constexpr (s == blendStage)
        {
            // The blend network's result already carries the Output level; 2.2 is the make-up
            // gain of the output buffer.
            const double b = processBlendNetwork (blendNetwork, samples[t - s], out[s - 1]) * 2.2;
            const double y = stepRcHighPass (blendHighPass, b);
            if constexpr (withToneStack)
                out[s] = y;
            else
                samples[t - s] = y;
        }
        else if constexpr (s == blendStage + 1)
        {
            out[s] = filterSixthOrder (toneFilter, out[s - 1] + 1e-25);
        }
        else if constexpr (s == blendStage + 2)
        {
            // The output stage inverts.
            samples[t - s] = 0.0 - stepRcHighPass (outputHighPass, out[s - 1]);
        }
        else
        {
            double v = out[s - 1];
            if constexpr (s == 1)
                v = processDirectFormI (fourthOrderFilter, v);
            else if constexpr (s == 2)
                v = presenceStage.process (v);
            else if constexpr (s == 3)
                v = driveStage.process (v);
            else if constexpr (s == 4)
                v = processDirectFormI (thirdOrderFilterA, v);
            else
                v = processDirectFormI (thirdOrderFilterB, v);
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

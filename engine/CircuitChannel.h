#pragma once

#include "engine/BlendNetwork.h"
#include "engine/OpAmpStages.h"
#include "engine/RcFilters.h"
#include "engine/RcHighPass.h"
#include "engine/TaperedValue.h"
#include "engine/ToneStack.h"

// One mono instance of the whole overdrive circuit, run once per oversampled sample.
// processSample() reads like the schematic, in signal order.
struct CircuitChannel
{
    // Indices of the control records.
    enum Control
    {
        inputGainControl = 0, // fixed at 1, read every sample
        outputControl = 1,    // audio taper
        bassControl = 2,
        trebleControl = 3,
        driveControl = 4,
        presenceControl = 5,
        blendControl = 6,
        numControls = 7
    };

    TaperedValue controls[numControls];

    RcHighPass inputHighPass;  // 7.162 Hz
    RcHighPass blendHighPass;  // 15 Hz
    RcHighPass outputHighPass; // 13.386 Hz
    BlendNetwork blendNetwork;
    FourthOrderRcFilter fourthOrderFilter;
    ThirdOrderRcFilterA thirdOrderFilterA;
    ThirdOrderRcFilterB thirdOrderFilterB;
    PresenceStage presenceStage;
    DriveStage driveStage;
    ToneStack toneStack;

    double sampleRate = 0.0; // oversampled rate last given to prepare()
    // The signal between the stages of the latest sample, kept for inspection: no sample reads
    // what the previous one left here. processBlock writes workingSample and drySample once, at
    // the end of each block.
    double workingSample = 0.0;
    double drySample = 0.0; // the signal after the input high-pass, the clean side of the blend

    // Leaves the stages unprepared: call prepare() and then applyChangedControls() before the
    // first processSample().
    CircuitChannel();

    CircuitChannel (const CircuitChannel&) = delete;
    CircuitChannel& operator= (const CircuitChannel&) = delete;

    void prepare (double newSampleRate);
    void setSampleRate (double newSampleRate);
    void applyChangedControls();

    // Every state back to what a new channel holds, in place: the controls keep their values and
    // the op-amp stages their rail curves. Then prepared for the present rate with every control
    // applied, as the owner starts a new channel. Allocates nothing.
    void restart();

    // processSample on every sample of the block, in place, with the same results. The stages run
    // as a wavefront, stage s on sample t - s; a gliding tone stack and the output high-pass follow
    // it sample by sample instead (see CircuitBlock.cpp). It leaves workingSample, drySample, the
    // stages' node voltages and the high-passes' last samples as processSample leaves them after
    // the block's last sample, written once at the end of the block.
    void processBlock (double* samples, int numSamples);

    // The block form runs on AVX-512 registers where the build has them and the CPU supports
    // them, on the baseline instruction set otherwise; both give the same bits. Tests switch the
    // wide registers off to check the baseline form on such a CPU.
    static void setWideRegistersAllowed (bool allowed) noexcept;
    static bool wideRegistersInUse() noexcept;

    // The plain form, one sample through the schematic in signal order.
    double processSample (double& sample)
    {
        double w = sample * controls[inputGainControl].value;
        workingSample = w;

        const double y0 = inputHighPass.step (w);
        workingSample = y0;
        drySample = y0;

        fourthOrderFilter.process (workingSample);
        presenceStage.process (workingSample);
        driveStage.process (workingSample);
        thirdOrderFilterA.process (workingSample);
        thirdOrderFilterB.process (workingSample);

        // The blend network's result already carries the Output level; 2.2 is the make-up gain
        // of the output buffer.
        const double b = blendNetwork.process (drySample, workingSample) * 2.2;
        workingSample = b;

        workingSample = blendHighPass.step (b);

        glideToneStack();
        workingSample = workingSample + 1e-25;
        filterToneStack (workingSample);

        const double y = outputHighPass.step (workingSample);
        workingSample = y;

        // The output stage inverts.
        sample = 0.0 - y;
        return 0.0 - y;
    }

    // The tone stack's routines, called with the tone stack and its filter.
    void glideToneStack() { toneStack.glide (toneStack); }
    void filterToneStack (double& sample) { toneStack.filter.process (toneStack.filter, sample); }

private:
    void setUpBlend();
    void setUpToneStack();
};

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
    // what the previous one left here.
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

        toneStack.glide (toneStack);
        workingSample = workingSample + 1e-25;
        toneStack.filter.process (toneStack.filter, workingSample);

        const double y = outputHighPass.step (workingSample);
        workingSample = y;

        // The output stage inverts.
        sample = 0.0 - y;
        return 0.0 - y;
    }

private:
    void setUpBlend();
    void setUpToneStack();
};

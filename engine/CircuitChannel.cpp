#include "engine/CircuitChannel.h"

namespace
{
// The three high-passes all use a 1 uF capacitor; R = 1 / (2 pi cutoff C).
constexpr double inputHighPassCutoff = 7.162;
constexpr double inputHighPassR = 22222.13670649195;
constexpr double blendHighPassCutoff = 15.0;
constexpr double blendHighPassR = 10610.32953945969;
constexpr double outputHighPassCutoff = 13.386;
constexpr double outputHighPassR = 11889.6565883681;

constexpr double blendPotOhms = 100000.0;
constexpr double blendLoadOhms = 100000.0;
constexpr double blendCouplingFarads = 47e-9;
} // namespace

CircuitChannel::CircuitChannel()
{
    // The records, high-passes, blend network and filter histories start from their member
    // initialisers (value 0, flags false; cutoff 5, R 1; everything else 0); the op-amp stages
    // and the tone stack have been built in member order.
    controls[outputControl].audioTaper = true;

    controls[inputGainControl].setValue (1.0);
    controls[outputControl].setValue (0.5);
    controls[bassControl].setValue (0.5);
    controls[trebleControl].setValue (0.5);
    controls[presenceControl].setValue (0.5);
    controls[blendControl].setValue (0.0);
    controls[driveControl].setValue (0.5);
}

void CircuitChannel::setUpBlend()
{
    const double blend = controls[blendControl].value;
    blendNetwork.level = controls[outputControl].value;
    // Trapezoidal companion of the coupling capacitor: G = 2 C / T.
    blendNetwork.G = 2.0 * blendCouplingFarads * sampleRate;
    blendNetwork.R2 = blend * blendPotOhms;
    blendNetwork.R3 = blendLoadOhms;
    blendNetwork.R1 = (1.0 - blend) * blendPotOhms;
    blendNetwork.updateTerms();
}

void CircuitChannel::setUpToneStack()
{
    toneStack.bass = controls[bassControl].value;
    toneStack.treble = controls[trebleControl].value;
    toneStack.sampleRate = sampleRate;
    toneStack.computeCoefficients();
}

void CircuitChannel::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    inputHighPass.setup (inputHighPassCutoff, inputHighPassR, sampleRate);
    blendHighPass.setup (blendHighPassCutoff, blendHighPassR, sampleRate);
    outputHighPass.setup (outputHighPassCutoff, outputHighPassR, sampleRate);

    setUpBlend();

    driveStage.prepare (sampleRate, controls[driveControl].value);
    presenceStage.prepare (sampleRate, controls[presenceControl].value);

    // A new rate starts the tone stack at that rate's design at once; the same rate glides.
    setUpToneStack();

    fourthOrderFilter.prepare (sampleRate);
    thirdOrderFilterA.prepare (sampleRate);
    thirdOrderFilterB.prepare (sampleRate);
}

void CircuitChannel::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    prepare (newSampleRate);
}

void CircuitChannel::restart()
{
    // The plain records from their initialisers and the tone stack from its constructor, as a new
    // channel builds them.
    inputHighPass = {};
    blendHighPass = {};
    outputHighPass = {};
    blendNetwork = {};
    fourthOrderFilter = {};
    thirdOrderFilterA = {};
    thirdOrderFilterB = {};
    presenceStage.reset();
    driveStage.reset();
    toneStack = ToneStack();
    workingSample = 0.0;
    drySample = 0.0;

    for (auto& control : controls)
        control.changed = true;

    prepare (sampleRate);
    applyChangedControls();
}

void CircuitChannel::applyChangedControls()
{
    auto& blend = controls[blendControl];
    auto& output = controls[outputControl];
    if (blend.changed || output.changed)
    {
        blend.changed = false;
        output.changed = false;
        setUpBlend();
    }

    auto& drive = controls[driveControl];
    if (drive.changed)
    {
        drive.changed = false;
        driveStage.prepare (sampleRate, drive.value);
    }

    auto& presence = controls[presenceControl];
    if (presence.changed)
    {
        presence.changed = false;
        presenceStage.prepare (sampleRate, presence.value);
    }

    auto& bass = controls[bassControl];
    auto& treble = controls[trebleControl];
    if (bass.changed || treble.changed)
    {
        bass.changed = false;
        treble.changed = false;
        setUpToneStack();
    }
}

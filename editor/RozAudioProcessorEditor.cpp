#include "editor/RozAudioProcessorEditor.h"

#include "plugin/ParameterTable.h"

#include <RozEditorImages.h>

namespace
{
// The parameter that each press of the footswitch toggles and whose opposite the LED shows.
constexpr int footswitchParameter = parameterIndexOf (EditorControl::bypassSwitch);
static_assert (footswitchParameter >= 0, "the footswitch toggles a parameter of the table");

juce::Image decode (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

RozAudioProcessorEditor::RozAudioProcessorEditor (RozAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    setSize (windowWidth, windowHeight);

    background = decode (RozEditorImages::background_png, RozEditorImages::background_pngSize);
    knobStrip = decode (RozEditorImages::knob_png, RozEditorImages::knob_pngSize);
    inputStrip = decode (RozEditorImages::input_meter_png, RozEditorImages::input_meter_pngSize);
    qualityStrip = decode (RozEditorImages::quality_switch_png, RozEditorImages::quality_switch_pngSize);
    footswitchStrip = decode (RozEditorImages::footswitch_png, RozEditorImages::footswitch_pngSize);
    ledStrip = decode (RozEditorImages::led_png, RozEditorImages::led_pngSize);

    using vuzara::gfx::createFilmStripKnob;
    inputKnob = createFilmStripKnob (this, 118, 280, inputStrip, 101);
    addAndMakeVisible (*inputKnob);
    outputKnob = createFilmStripKnob (this, 8, 28, knobStrip, 81);
    addAndMakeVisible (*outputKnob);
    driveKnob = createFilmStripKnob (this, 88, 28, knobStrip, 81);
    addAndMakeVisible (*driveKnob);
    bassKnob = createFilmStripKnob (this, 168, 28, knobStrip, 81);
    addAndMakeVisible (*bassKnob);
    trebleKnob = createFilmStripKnob (this, 248, 28, knobStrip, 81);
    addAndMakeVisible (*trebleKnob);
    blendKnob = createFilmStripKnob (this, 328, 28, knobStrip, 81);
    addAndMakeVisible (*blendKnob);
    // Added after the top row: in the rows where its box overlaps theirs, it takes the mouse.
    presenceKnob = createFilmStripKnob (this, 208, 100, knobStrip, 81);
    addAndMakeVisible (*presenceKnob);

    qualitySwitch = vuzara::gfx::createSwitchControl (this, 368, 134, qualityStrip);
    addAndMakeVisible (*qualitySwitch);

    bypassSwitch = vuzara::gfx::createContactControl (this, 8, 180, footswitchStrip);
    addAndMakeVisible (*bypassSwitch);

    activeLed = vuzara::gfx::createSwitchControl (this, 100, 191, ledStrip);
    addAndMakeVisible (*activeLed);
    activeLed->setValue (1.0, juce::dontSendNotification);
    activeLed->clickable = false;

    updateControls();
}

RozAudioProcessorEditor::~RozAudioProcessorEditor()
{
    // Children go first, in reverse order of declaration, then the pictures.
    bypassSwitch.reset();
    activeLed.reset();
    qualitySwitch.reset();
    presenceKnob.reset();
    blendKnob.reset();
    trebleKnob.reset();
    bassKnob.reset();
    driveKnob.reset();
    outputKnob.reset();
    inputKnob.reset();

    footswitchStrip = {};
    ledStrip = {};
    qualityStrip = {};
    inputStrip = {};
    knobStrip = {};
    background = {};
}

void RozAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

void RozAudioProcessorEditor::resized() {}

std::array<RozAudioProcessorEditor::ValueControl, 8> RozAudioProcessorEditor::valueControls() const
{
    // Each member with its name in the parameter table, which gives the parameter.
    const auto bind = [] (juce::Slider* control, EditorControl name) -> ValueControl {
        return {control, parameterIndexOf (name)};
    };

    return {
        {bind (inputKnob.get(), EditorControl::inputKnob), bind (outputKnob.get(), EditorControl::outputKnob),
         bind (driveKnob.get(), EditorControl::driveKnob), bind (bassKnob.get(), EditorControl::bassKnob),
         bind (trebleKnob.get(), EditorControl::trebleKnob), bind (blendKnob.get(), EditorControl::blendKnob),
         bind (presenceKnob.get(), EditorControl::presenceKnob),
         bind (qualitySwitch.get(), EditorControl::qualitySwitch)}};
}

void RozAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    for (const auto& entry : valueControls())
    {
        if (slider == entry.control)
        {
            // The control's position on 0..1 is passed unchanged as the normalised value.
            processor.getInternalParameter (entry.parameterIndex)
                ->setValueNormalized (slider->getValue(), nullptr);
            return;
        }
    }

    if (slider == bypassSwitch.get())
    {
        // Every notified change of the footswitch toggles Bypass once; its own value is not read.
        auto* bypass = processor.getInternalParameter (footswitchParameter);
        const bool wasBypassed = bypass->getValue() >= 0.5;
        bypass->setBoolValue (!wasBypassed);
        // Lit exactly when the effect has just become active, without waiting for a refresh.
        activeLed->setValue (wasBypassed ? 1.0 : 0.0, juce::dontSendNotification);
    }
}

void RozAudioProcessorEditor::updateControls()
{
    for (const auto& entry : valueControls())
        entry.control->setValue (processor.getInternalParameter (entry.parameterIndex)->getValueNormalized(),
                                 juce::dontSendNotification);

    // The footswitch is left alone: it stands at 0 except while held down.
    activeLed->setValue (1.0 - processor.getInternalParameter (footswitchParameter)->getValueNormalized(),
                         juce::dontSendNotification);
}

#pragma once

#include "plugin/EditorRefresh.h"
#include "plugin/RozAudioProcessor.h"
#include "vuzara/gfx/ContactControl.h"
#include "vuzara/gfx/FilmStripKnob.h"
#include "vuzara/gfx/SwitchControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's fixed 420 x 300 window: a background picture with seven film-strip knobs, the
// quality switch, the footswitch and the LED at fixed positions. Every movement of a control sets
// its parameter; each footswitch press toggles Bypass. Message thread only.
class RozAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public juce::Slider::Listener,
                                public RefreshableEditor
{
public:
    static constexpr int windowWidth = 420;
    static constexpr int windowHeight = 300;

    explicit RozAudioProcessorEditor (RozAudioProcessor& owner);
    ~RozAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    // Sets every control from its parameter without notification, so nothing is written back.
    void updateControls() override;

    // The concrete processor; hides the base's reference of the same name.
    RozAudioProcessor& processor;

    juce::Image background;
    juce::Image knobStrip;
    juce::Image inputStrip;
    juce::Image qualityStrip;
    juce::Image ledStrip;
    juce::Image footswitchStrip;

    std::unique_ptr<vuzara::gfx::FilmStripKnob> inputKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> outputKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> driveKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> bassKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> trebleKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> blendKnob;
    std::unique_ptr<vuzara::gfx::FilmStripKnob> presenceKnob;
    std::unique_ptr<vuzara::gfx::SwitchControl> qualitySwitch;
    std::unique_ptr<vuzara::gfx::SwitchControl> activeLed;
    std::unique_ptr<vuzara::gfx::ContactControl> bypassSwitch;

private:
    // The controls that set a parameter to their own value, with that parameter's index, in the
    // order in which a changed slider is looked up.
    struct ValueControl
    {
        juce::Slider* control;
        int parameterIndex;
    };
    std::array<ValueControl, 8> valueControls() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RozAudioProcessorEditor)
};

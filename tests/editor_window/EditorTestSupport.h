#pragma once

#include "editor/RozAudioProcessorEditor.h"
#include "plugin/ParameterTable.h"
#include "plugin/RozAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editortest
{
inline constexpr double grid = 0.0010000000474974513;

inline double gridPoint (int k)
{
    return k * grid;
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys noButton{};

// A mouse event on c built by hand, positions in c's coordinates; each one later than the last.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition)
{
    static juce::int64 lastTime = juce::Time::currentTimeMillis();
    const juce::Time time (++lastTime);

    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, time, downPosition, time, 1, position != downPosition);
}

inline juce::Point<float> centreOf (const juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}

// A press, an upward drag by `upwards` pixels and the release, all at the control's centre.
inline void dragUp (juce::Component& c, float upwards)
{
    const auto start = centreOf (c);
    c.mouseDown (mouseEvent (c, start, leftButton, start));
    c.mouseDrag (mouseEvent (c, start.translated (0.0f, -upwards), leftButton, start));
    c.mouseUp (mouseEvent (c, start.translated (0.0f, -upwards), noButton, start));
}

inline void click (juce::Component& c, juce::ModifierKeys mods)
{
    const auto at = centreOf (c);
    c.mouseDown (mouseEvent (c, at, mods, at));
    c.mouseUp (mouseEvent (c, at, noButton, at));
}

// Runs the message loop for a while: posted notifications and timer ticks are served.
inline void runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Serves the message loop until the processor's refresh, asked for by the last block, has run on
// the message thread (its timer ticks at 30 Hz; two seconds is a generous bound).
inline void runUntilRefreshed (const RozAudioProcessor& p)
{
    EXPECT_TRUE (p.isEditorRefreshPending()) << "the block asked for no refresh";
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (p.isEditorRefreshPending() && juce::Time::getMillisecondCounter() < deadline)
        runMessagesFor (5);
    EXPECT_FALSE (p.isEditorRefreshPending());
}

// Each knob and the quality switch with the index of the parameter that the table gives it.
inline std::vector<std::pair<juce::Slider*, int>> valueControls (const RozAudioProcessorEditor& e)
{
    return {{e.inputKnob.get(), parameterIndexOf (EditorControl::inputKnob)},
            {e.outputKnob.get(), parameterIndexOf (EditorControl::outputKnob)},
            {e.driveKnob.get(), parameterIndexOf (EditorControl::driveKnob)},
            {e.bassKnob.get(), parameterIndexOf (EditorControl::bassKnob)},
            {e.trebleKnob.get(), parameterIndexOf (EditorControl::trebleKnob)},
            {e.blendKnob.get(), parameterIndexOf (EditorControl::blendKnob)},
            {e.presenceKnob.get(), parameterIndexOf (EditorControl::presenceKnob)},
            {e.qualitySwitch.get(), parameterIndexOf (EditorControl::qualitySwitch)}};
}

inline std::unique_ptr<RozAudioProcessorEditor> openWindow (RozAudioProcessor& p)
{
    return std::unique_ptr<RozAudioProcessorEditor> (
        dynamic_cast<RozAudioProcessorEditor*> (p.createEditorIfNeeded()));
}

// One processor with its window opened the way a host's wrapper opens it.
struct PluginWithWindow
{
    PluginWithWindow()
        : editor (openWindow (processor))
    {
    }

    ~PluginWithWindow() { editor.reset(); }

    vuzara::InternalParameter& parameter (int index) const { return *processor.getInternalParameter (index); }

    std::vector<double> parameterValues() const
    {
        std::vector<double> values;
        for (int i = 0; i < ParameterIndex::count; ++i)
            values.push_back (parameter (i).getValue());
        return values;
    }

    RozAudioProcessor processor;
    std::unique_ptr<RozAudioProcessorEditor> editor;
};

// Every test runs inside the framework's GUI set-up, made before any processor.
class EditorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace editortest

#pragma once

#include "vuzara/gfx/AutomationControl.h"
#include "vuzara/gfx/EditableControl.h"

#include <functional>
#include <memory>

namespace vuzara::gfx
{
// A knob drawn as one frame of a vertical film strip picked by its value: turned by a vertical
// drag (250 pixels for the whole range) or the mouse wheel, reset by a double-click, and able to
// carry a right-click popup menu that it does not own.
class FilmStripKnob : public AutomationControl, public EditableControl
{
public:
    FilmStripKnob (juce::Image strip, int frames);
    ~FilmStripKnob() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics& g) override;
    void startedDragging() override {}
    void stoppedDragging() override {}

    bool hasPopupMenu = false;
    juce::PopupMenu* popupMenu = nullptr;
    std::function<void (int)> onPopupResult;
    juce::Image filmStrip;
    int numFrames;
    int frameWidth;
    int frameHeight;
    float resetValue = 0.5f;
    bool resetOnDoubleClick = true;
    bool mouseEnabled = true;

private:
    JUCE_DECLARE_NON_COPYABLE (FilmStripKnob)
};

// A knob at (x, y), sized to one frame, at value 0 (not notified), with the listener registered
// when there is one.
std::unique_ptr<FilmStripKnob> createFilmStripKnob (juce::Slider::Listener* listener, int x, int y,
                                                    juce::Image strip, int numFrames);
} // namespace vuzara::gfx

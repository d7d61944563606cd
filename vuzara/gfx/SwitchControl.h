#pragma once

#include "vuzara/gfx/AutomationControl.h"
#include "vuzara/gfx/EditableControl.h"
#include "vuzara/gfx/InfoText.h"

#include <functional>
#include <memory>

namespace vuzara::gfx
{
// A two-frame toggle: a left click flips the value between 0 and 1 while the switch is
// clickable. 50 ms after the mouse enters, it can hand a hint text to an information display
// that it does not own.
class SwitchControl : public EditableControl, public AutomationControl, public juce::Timer
{
public:
    static constexpr int infoDelayMs = 50;

    explicit SwitchControl (juce::Image strip);
    ~SwitchControl() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InfoText* infoText = nullptr;
    juce::String infoString;
    juce::Image filmStrip;
    int numFrames = 2;
    int frameWidth;
    int frameHeight;
    bool clickable = true;
    std::function<void()> onToggle;
    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE (SwitchControl)
};

// A switch at (x, y), sized to one frame, at value 0 (not notified), with the listener
// registered when there is one.
std::unique_ptr<SwitchControl> createSwitchControl (juce::Slider::Listener* listener, int x, int y,
                                                    juce::Image strip);
} // namespace vuzara::gfx

#pragma once

#include "vuzara/gfx/AutomationControl.h"
#include "vuzara/gfx/EditableControl.h"

#include <functional>
#include <memory>

namespace vuzara::gfx
{
// A momentary two-frame contact (a footswitch): 1 while the left button holds it down, 0 again
// after the release of any button. A press notifies only when it moves the value to 1; a
// release never notifies.
class ContactControl : public EditableControl, public AutomationControl
{
public:
    explicit ContactControl (juce::Image strip);
    ~ContactControl() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onRelease;
    juce::Image filmStrip;
    int numFrames = 2;
    int frameWidth;
    int frameHeight;
    bool momentary = true;
    bool hovered = false;
    bool tintOnHover = false;

private:
    JUCE_DECLARE_NON_COPYABLE (ContactControl)
};

// A contact at (x, y), sized to one frame, at value 0 (not notified), with the listener
// registered when there is one.
std::unique_ptr<ContactControl> createContactControl (juce::Slider::Listener* listener, int x, int y,
                                                      juce::Image strip);
} // namespace vuzara::gfx

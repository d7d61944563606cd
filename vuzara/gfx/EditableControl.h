#pragma once

#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ParamObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vuzara::gfx
{
// The slider base of every film-strip control. Moving the slider writes the attached parameter;
// an owner can make the slider follow it through updateFromParameter (message thread only).
class EditableControl : public juce::Slider, public vuzara::ParamObserver
{
public:
    // The single-precision value of 0.001: every position lies on this grid.
    static constexpr double gridInterval = 0.0010000000474974513;

    EditableControl() = default;
    ~EditableControl() override;

    void valueChanged() override;

    // Does nothing for a null parameter. At most once per control; the parameter must outlive it.
    virtual void attachParameter (InternalParameter* newParameter, bool observe);
    // Writes the slider's position, mapped linearly onto the parameter's range, into the
    // attached parameter (its own observer skipped).
    virtual void updateParameter();

    // A control ignores notifications: they may come from any thread.
    void parameterChanged (InternalParameter*) override {}
    // Follows the attached parameter when it is continuous; message thread only.
    void updateFromParameter (InternalParameter* changed) override;

    InternalParameter* attachedParameter = nullptr;

    // The film-strip rule: the nearest frame, halves going up, frame 0 at the minimum.
    static int getFilmStripFrame (double value, double minimum, double maximum, int numFrames);

protected:
    // Run by each control's constructor after its own members: no text box, vertical drag,
    // range 0..1 on the grid. Everything else stays the framework slider's default.
    void applySharedSliderSetup();

    // Draws the frame of the strip that the value picks into (0, 0, frameWidth, frameHeight) at
    // one-to-one scale; nothing for a null strip. With fillAlpha, the frame's alpha channel is
    // filled with the current colour instead.
    void drawFilmStripFrame (juce::Graphics& g, const juce::Image& strip, int numFrames, int frameWidth,
                             int frameHeight, bool fillAlpha = false) const;

private:
    JUCE_DECLARE_NON_COPYABLE (EditableControl)
};

// What every control factory does after constructing its control: size it from one frame of its
// film strip, place it, set it to 0 without notification and register the caller's listener
// (the framework's listener list adds a listener only once).
template <typename Control>
std::unique_ptr<Control> placeNewControl (std::unique_ptr<Control> control, juce::Slider::Listener* listener,
                                          int x, int y)
{
    control->setBounds (x, y, control->frameWidth, control->frameHeight);
    control->setValue (0.0, juce::dontSendNotification);
    if (listener != nullptr)
        control->addListener (listener);
    return control;
}
} // namespace vuzara::gfx

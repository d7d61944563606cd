/*
 * Carries a value both ways between a slider and its attached parameter, and picks the film-strip
 * frame for the slider's position. A slider move reaches the parameter through valueChanged and
 * updateParameter; updateFromParameter goes the other way, and its notification sets off the first
 * path again. Both mappings are linear.
 */
#include "vuzara/gfx/EditableControl.h"

namespace vuzara::gfx
{
EditableControl::~EditableControl()
{
    if (attachedParameter != nullptr)
        attachedParameter->removeObserver (this);
}

void EditableControl::valueChanged()
{
    updateParameter();
}

void EditableControl::attachParameter (InternalParameter* newParameter, bool observe)
{
    // A null leaves an earlier attachment as it is.
    if (newParameter == nullptr)
        return;

    attachedParameter = newParameter;

    if (observe)
        attachedParameter->addObserver (this);
}

void EditableControl::updateParameter()
{
    if (attachedParameter == nullptr)
        return;

    const auto f = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    const auto minimum = attachedParameter->getMinimum();
    // With the slider at 0.25 of its range and a parameter range of -12 to 12, v is -12 + 0.25 *
    // 24 = -6.
    const auto v = minimum + f * (attachedParameter->getMaximum() - minimum);
    attachedParameter->setValueNormalized (attachedParameter->toNormalized (v), this);
}

void EditableControl::updateFromParameter (InternalParameter* changed)
{
    if (changed == nullptr || changed != attachedParameter || changed->getType() != ParameterType::continuous)
        return;

    const auto minimum = changed->getMinimum();
    const auto position = (changed->getValue() - minimum) / (changed->getMaximum() - minimum);
    // The notification writes the position, now on the grid, back into the parameter at once;
    // the listeners hear of it from the message queue.
    setValue (getMinimum() + position * (getMaximum() - getMinimum()), juce::sendNotificationAsync);
}

int EditableControl::getFilmStripFrame (double value, double minimum, double maximum, int numFrames)
{
    // Adding 0.5 before the cast rounds to the nearest frame. With 2 frames on 0..1, 0.5 gives 1.0
    // and so frame 1, while 0.4 gives 0.9 and so frame 0.
    return (int)((value - minimum) / (maximum - minimum) * (numFrames - 1) + 0.5);
}

void EditableControl::applySharedSliderSetup()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRange (0.0, 1.0, gridInterval);
}

void EditableControl::drawFilmStripFrame (juce::Graphics& g, const juce::Image& strip, int numFrames,
                                          int frameWidth, int frameHeight, bool fillAlpha) const
{
    if (strip.isNull())
        return;

    const auto frame = getFilmStripFrame (getValue(), getMinimum(), getMaximum(), numFrames);
    // Frames are stacked downwards: frame 3 of a strip with 40-pixel frames starts at y = 120.
    g.drawImage (strip, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight,
                 fillAlpha);
}
} // namespace vuzara::gfx

#include "vuzara/gfx/SwitchControl.h"

namespace vuzara::gfx
{
SwitchControl::SwitchControl (juce::Image strip)
    : filmStrip (std::move (strip))
    , frameWidth (filmStrip.getWidth())
    , frameHeight (filmStrip.getHeight() / numFrames)
{
    applySharedSliderSetup();
}

SwitchControl::~SwitchControl()
{
    stopTimer();
}

void SwitchControl::mouseEnter (const juce::MouseEvent&)
{
    // A running timer starts its period again.
    if (infoText != nullptr)
        startTimer (infoDelayMs);
}

void SwitchControl::mouseDown (const juce::MouseEvent& event)
{
    if (clickable)
    {
        if (event.mods.isLeftButtonDown())
        {
            // valueChanged runs at once, the listeners hear of the toggle after onToggle.
            setValue (getValue() < 0.5 ? 1.0 : 0.0, juce::sendNotificationAsync);

            if (onToggle)
                onToggle();

            repaint();
        }

        if (event.mods.isRightButtonDown() && onRightClick)
            onRightClick();
    }

    showAutomationMenu (event, *this);
}

void SwitchControl::paint (juce::Graphics& g)
{
    drawFilmStripFrame (g, filmStrip, numFrames, frameWidth, frameHeight);
}

void SwitchControl::timerCallback()
{
    if (infoText != nullptr)
        infoText->setText (infoString);

    stopTimer();
}

std::unique_ptr<SwitchControl> createSwitchControl (juce::Slider::Listener* listener, int x, int y,
                                                    juce::Image strip)
{
    return placeNewControl (std::make_unique<SwitchControl> (std::move (strip)), listener, x, y);
}
} // namespace vuzara::gfx

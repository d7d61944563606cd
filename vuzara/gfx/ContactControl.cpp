#include "vuzara/gfx/ContactControl.h"

namespace vuzara::gfx
{
ContactControl::ContactControl (juce::Image strip)
    : filmStrip (std::move (strip))
    , frameWidth (filmStrip.getWidth())
    , frameHeight (filmStrip.getHeight() / numFrames)
{
    applySharedSliderSetup();
}

ContactControl::~ContactControl() = default;

void ContactControl::mouseEnter (const juce::MouseEvent&)
{
    // No repaint: a changed hover look shows at the next one.
    hovered = true;
}

void ContactControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
}

void ContactControl::mouseDown (const juce::MouseEvent& event)
{
    // The framework slider's press is not run, so no drag ever starts on a contact.
    if (momentary && event.mods.isLeftButtonDown())
    {
        setValue (1.0, juce::sendNotificationAsync);
        repaint();
    }

    showAutomationMenu (event, *this);
}

void ContactControl::mouseUp (const juce::MouseEvent&)
{
    if (!momentary)
        return;

    setValue (0.0, juce::dontSendNotification);
    repaint();

    if (onRelease)
        onRelease();
}

void ContactControl::paint (juce::Graphics& g)
{
    if (hovered && tintOnHover)
    {
        // A darkened silhouette: the frame's alpha channel filled with translucent black.
        g.setColour (juce::Colours::black.withAlpha (0.3f).withMultipliedAlpha (0.9f));
        drawFilmStripFrame (g, filmStrip, numFrames, frameWidth, frameHeight, true);
        return;
    }

    drawFilmStripFrame (g, filmStrip, numFrames, frameWidth, frameHeight);
}

std::unique_ptr<ContactControl> createContactControl (juce::Slider::Listener* listener, int x, int y,
                                                      juce::Image strip)
{
    return placeNewControl (std::make_unique<ContactControl> (std::move (strip)), listener, x, y);
}
} // namespace vuzara::gfx

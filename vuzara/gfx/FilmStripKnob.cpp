#include "vuzara/gfx/FilmStripKnob.h"

namespace vuzara::gfx
{
FilmStripKnob::FilmStripKnob (juce::Image strip, int frames)
    : filmStrip (std::move (strip))
    , numFrames (frames)
    , frameWidth (filmStrip.getWidth())
    , frameHeight (filmStrip.getHeight() / frames)
{
    applySharedSliderSetup();
}

FilmStripKnob::~FilmStripKnob() = default;

void FilmStripKnob::mouseDown (const juce::MouseEvent& event)
{
    juce::Slider::mouseDown (event);

    // The automation menu and the pop-up menu run modal loops, in which the owner may delete
    // this knob (the host closes the window): nothing of it is touched once it has gone.
    juce::Component::SafePointer<FilmStripKnob> alive (this);
    showAutomationMenu (event, *this);

    if (alive != nullptr && event.mods.isRightButtonDown() && hasPopupMenu && popupMenu != nullptr)
    {
        const auto result = popupMenu->show();

        // Called with 0 too: the menu was dismissed.
        if (alive != nullptr && onPopupResult)
            onPopupResult (result);
    }
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (mouseEnabled && isEnabled())
        juce::Slider::mouseDrag (event);
}

void FilmStripKnob::mouseUp (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event);
}

void FilmStripKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (mouseEnabled && resetOnDoubleClick)
        setValue ((double)resetValue, juce::sendNotificationAsync);
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (mouseEnabled)
        juce::Slider::mouseWheelMove (event, wheel);
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    drawFilmStripFrame (g, filmStrip, numFrames, frameWidth, frameHeight);
}

std::unique_ptr<FilmStripKnob> createFilmStripKnob (juce::Slider::Listener* listener, int x, int y,
                                                    juce::Image strip, int numFrames)
{
    return placeNewControl (std::make_unique<FilmStripKnob> (std::move (strip), numFrames), listener, x, y);
}
} // namespace vuzara::gfx

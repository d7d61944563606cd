/*
 * Takes a hint through its hold and its fade, one repaint per timer tick. setText only marks the
 * text as new; showPendingText uses that mark up, so calling it again without a new text does not
 * restart the fade.
 */
#include "vuzara/gfx/InfoText.h"

namespace vuzara::gfx
{
InfoText::InfoText()
{
    setInterceptsMouseClicks (false, false);
}

InfoText::~InfoText()
{
    stopTimer();
}

void InfoText::setText (const juce::String& newTextToShow)
{
    text = newTextToShow;
    newText = true;
}

void InfoText::showPendingText()
{
    if (!newText)
        return;

    newText = false;
    alpha = startingAlpha;
    tickCount = 0;
    startTimer (intervalMs);
}

void InfoText::timerCallback()
{
    // Also false for a NaN opacity.
    if (!(alpha >= 0.0))
        return;

    // With the default settings, 40 ticks of 30 ms hold the text for about 1.2 s, then 66 ticks,
    // about 2 s, fade it from 0.95 to the threshold.
    if (tickCount < holdTicks)
        ++tickCount;
    else
        alpha *= decay;

    if (alpha <= endThreshold)
    {
        alpha = 0.0;
        stopTimer();
    }

    repaint();
}

void InfoText::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((float)alpha));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void InfoText::resized()
{
    repaint();
}
} // namespace vuzara::gfx

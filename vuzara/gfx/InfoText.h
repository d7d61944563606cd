#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vuzara::gfx
{
// An overlay that shows one line of hint text centred in its bounds, holds it for a number of
// timer ticks at 0.95 opacity and then fades it by a fixed factor per tick until it vanishes.
// It ignores the mouse. Message thread only.
class InfoText : public juce::Component, public juce::Timer
{
public:
    static constexpr double startingAlpha = 0.95;
    static constexpr double endThreshold = 0.001;

    InfoText();
    ~InfoText() override;

    // Stores the text for the next show; nothing is repainted and no timer starts.
    void setText (const juce::String& newTextToShow);
    // Shows the stored text when there is a new one: opacity 0.95, hold count 0, timer started.
    void showPendingText();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    bool newText = false;
    double alpha = 0.0;
    double decay = 0.9;
    int intervalMs = 30;
    int holdTicks = 40;
    int tickCount = 0;
    juce::Font font{15.0f};
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE (InfoText)
};
} // namespace vuzara::gfx

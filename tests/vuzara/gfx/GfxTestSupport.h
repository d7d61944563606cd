#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace gfxtest
{
// The grid point k of the controls' 0..1 range.
inline double gridPoint (int k)
{
    return k * 0.0010000000474974513;
}

// A film strip of frames x (width x frameHeight) whose frame k is filled with the opaque colour
// whose red channel is k: the frame a control draws can be read back from one pixel.
inline juce::Image makeNumberedStrip (int width, int frameHeight, int frames)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8)k, 0x40, 0x80));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }

    return strip;
}

// Paints the component alone into a transparent image of its size.
inline juce::Image paintAlone (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

// The frame that a numbered strip's control shows, read from its centre pixel.
inline int shownFrame (juce::Component& c)
{
    const auto pixel = paintAlone (c).getPixelAt (c.getWidth() / 2, c.getHeight() / 2);
    return pixel.getAlpha() == 0 ? -1 : (int)pixel.getRed();
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys bothButtons{juce::ModifierKeys::leftButtonModifier |
                                            juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys noButton{};

// A mouse event on c built by hand, from the desktop's main mouse source. Positions are in c's
// coordinates; each event gets a later time than the one before, as the framework's wheel
// handling ignores repeated times.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition = {}, int clicks = 1)
{
    static juce::int64 lastTime = juce::Time::currentTimeMillis();
    const juce::Time time (++lastTime);

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, time, downPosition, time, clicks,
                             position != downPosition);
}

inline juce::MouseWheelDetails wheelStep (float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Counts the slider notifications that reach the listeners.
struct ListenerCount : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override
    {
        ++count;
        last = s;
    }

    int count = 0;
    juce::Slider* last = nullptr;
};

// Runs the messages posted so far (asynchronous slider notifications).
inline void runPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Every test that creates components runs inside the framework's GUI set-up.
class GuiTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace gfxtest

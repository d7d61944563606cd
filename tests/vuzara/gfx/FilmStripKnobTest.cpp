/*
 * Exercises a film strip knob from its factory to its mouse actions: snapping to the value grid,
 * choice of strip frame, drag, wheel, double click and the switches that turn actions off. The
 * helpers send events straight to the knob's handlers, with a strip whose frame number can be read
 * back from a drawn pixel. Drag and wheel notify within the call, but a double click notifies
 * through the message queue, so the point at which a test reads the listener's count matters.
 */
#include "GfxTestSupport.h"

#include "vuzara/gfx/FilmStripKnob.h"

using namespace gfxtest;
using vuzara::gfx::createFilmStripKnob;
using vuzara::gfx::FilmStripKnob;

namespace
{
class FilmStripKnobTest : public GuiTest
{
protected:
    std::unique_ptr<FilmStripKnob> makeKnob (int frames = 81)
    {
        return createFilmStripKnob (&listener, 10, 20, makeNumberedStrip (12, 6, frames), frames);
    }

    void press (FilmStripKnob& knob, juce::ModifierKeys mods = leftButton)
    {
        // The same point serves as position and down position, so the press itself carries no
        // movement.
        knob.mouseDown (mouseEvent (knob, start, mods, start));
    }

    void dragBy (FilmStripKnob& knob, float upwards)
    {
        // Screen y grows downwards, so an upward drag subtracts from y. The distance is measured
        // from the press point, not from the previous drag event.
        knob.mouseDrag (mouseEvent (knob, start.translated (0.0f, -upwards), leftButton, start));
    }

    void wheel (FilmStripKnob& knob, float deltaY)
    {
        knob.mouseWheelMove (mouseEvent (knob, start, noButton, start), wheelStep (deltaY));
    }

    // The middle of a 12 by 6 frame.
    const juce::Point<float> start{6.0f, 3.0f};
    ListenerCount listener;
};
} // namespace

TEST_F (FilmStripKnobTest, FactorySizesFromTheStripStartsAtZeroAndRegistersTheListenerOnce)
{
    auto knob = makeKnob (81);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 20, 12, 6));
    EXPECT_EQ (knob->frameWidth, 12);
    EXPECT_EQ (knob->frameHeight, 6);
    EXPECT_EQ (knob->getValue(), 0.0);
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    // This is 0.001 in single precision widened to double, which is why grid values are not round
    // decimals.
    EXPECT_EQ (knob->getInterval(), 0.0010000000474974513);
    EXPECT_EQ (knob->getMouseDragSensitivity(), 250);
    EXPECT_FALSE (knob->menuEnabled);
    EXPECT_EQ (knob->resetValue, 0.5f);

    // The factory has already registered this listener. Adding it again must have no effect, or
    // the change below would be counted twice.
    knob->addListener (&listener);
    knob->setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (listener.count, 1);
}

TEST_F (FilmStripKnobTest, EveryValueLandsOnTheSinglePrecisionGrid)
{
    auto knob = makeKnob();
    // Values go to the nearest grid step and are then kept within 0..1. For example, 0.0064 is
    // about 6.4 steps and becomes step 6, while 0.0066 becomes step 7. 0.9996 rounds to step 1000,
    // which lies slightly above 1 and is cut back to 1.0.
    const std::pair<double, double> cases[] = {
        {0.5, 0.5000000237487257},
        {0.0064, gridPoint (6)},
        {0.0066, gridPoint (7)},
        {-0.2, 0.0},
        {0.9996, 1.0},
        {3.0, 1.0},
        {0.0004, 0.0},
    };

    for (auto [set, expected] : cases)
    {
        knob->setValue (set, juce::dontSendNotification);
        EXPECT_EQ (knob->getValue(), expected) << "set " << set;
    }
}

TEST_F (FilmStripKnobTest, ShowsTheNearestFrameWithHalvesGoingUp)
{
    struct Case
    {
        int frames;
        double value;
        int frame;
    };
    // The frame is the value times the last frame index, rounded. With 81 frames, step 6 gives
    // about 0.48 and shows frame 0, while step 7 gives about 0.56 and shows frame 1. With two
    // frames, 0.4 stays on frame 0.
    const Case cases[] = {
        {81, 0.0, 0},           {81, 1.0, 80},          {81, 0.5, 40},   {101, 0.5, 50},
        {81, gridPoint (6), 0}, {81, gridPoint (7), 1}, {101, 1.0, 100}, {2, 0.4, 0},
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (c.frames);
        knob->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (*knob), c.frame) << c.frames << " frames at " << c.value;
    }
}

TEST_F (FilmStripKnobTest, NullStripGivesAnEmptyKnobThatDrawsNothingAndKeepsItsValue)
{
    auto knob = createFilmStripKnob (nullptr, 5, 5, juce::Image(), 81);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (5, 5, 0, 0));

    // The knob has no area of its own, so a separate cleared canvas is used to reveal any stray
    // drawing.
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (canvas);
        knob->paint (g);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getARGB(), 0u);

    knob->setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (knob->getValue(), gridPoint (250));
}

TEST_F (FilmStripKnobTest, VerticalDragOf250PixelsSpansTheRangeAndNotifiesAtOnce)
{
    auto knob = makeKnob();
    press (*knob);

    dragBy (*knob, 125.0f);
    // 125 of 250 pixels is half the range, snapped to step 500.
    EXPECT_EQ (knob->getValue(), 0.5000000237487257);
    EXPECT_EQ (listener.count, 1) << "a drag notifies synchronously";

    dragBy (*knob, 250.0f);
    EXPECT_EQ (knob->getValue(), 1.0);
    dragBy (*knob, 400.0f);
    EXPECT_EQ (knob->getValue(), 1.0);
    // The two notifications belong to the drags of 125 and 250 pixels. The drag to 400 is clamped
    // to the same value 1.0 and adds none.
    EXPECT_EQ (listener.count, 2) << "beyond the end nothing changes";

    dragBy (*knob, 50.0f);
    // 50 / 250 = 0.2, or step 200. The earlier overshoot leaves no trace because the drag counts
    // from the press.
    EXPECT_EQ (knob->getValue(), gridPoint (200));
    knob->mouseUp (mouseEvent (*knob, start, leftButton, start));

    // A new drag starts from the value reached.
    press (*knob);
    dragBy (*knob, -25.0f);
    // The second drag starts at 0.2 and goes down by 25 / 250 = 0.1, which leaves step 100.
    EXPECT_EQ (knob->getValue(), gridPoint (100));
}

TEST_F (FilmStripKnobTest, WheelMovesTheValueWithSynchronousNotification)
{
    auto knob = makeKnob();
    wheel (*knob, 0.5f);
    const auto afterUp = knob->getValue();
    EXPECT_GT (afterUp, 0.0);
    EXPECT_EQ (listener.count, 1);

    wheel (*knob, -0.5f);
    EXPECT_LT (knob->getValue(), afterUp);
    EXPECT_EQ (listener.count, 2);
}

TEST_F (FilmStripKnobTest, DoubleClickResetsToTheMiddleAndTheListenersHearFromTheQueue)
{
    auto knob = makeKnob();
    knob->mouseDoubleClick (mouseEvent (*knob, start, leftButton, start, 2));
    EXPECT_EQ (knob->getValue(), 0.5000000237487257);
    EXPECT_EQ (listener.count, 0);

    runPendingMessages();
    EXPECT_EQ (listener.count, 1);
}

TEST_F (FilmStripKnobTest, ClearedSwitchesStopTheirMouseActions)
{
    {
        auto knob = makeKnob();
        knob->resetOnDoubleClick = false;
        knob->mouseDoubleClick (mouseEvent (*knob, start, leftButton, start, 2));
        EXPECT_EQ (knob->getValue(), 0.0);

        // The drag and the wheel still act.
        press (*knob);
        dragBy (*knob, 25.0f);
        EXPECT_EQ (knob->getValue(), gridPoint (100));
        EXPECT_EQ (listener.count, 1);
        // The listener is shared by all three knobs, so the count from this drag is cleared to let
        // the final check expect 0.
        listener.count = 0;
    }
    {
        auto knob = makeKnob();
        knob->mouseEnabled = false;
        knob->mouseDoubleClick (mouseEvent (*knob, start, leftButton, start, 2));
        press (*knob);
        dragBy (*knob, 100.0f);
        wheel (*knob, 0.5f);
        EXPECT_EQ (knob->getValue(), 0.0);
    }
    {
        auto knob = makeKnob();
        // Here the component itself is disabled, while the knob's own mouse switch keeps its
        // default.
        knob->setEnabled (false);
        press (*knob);
        dragBy (*knob, 100.0f);
        EXPECT_EQ (knob->getValue(), 0.0);
    }
    runPendingMessages();
    EXPECT_EQ (listener.count, 0);
}

TEST_F (FilmStripKnobTest, PressesChangeNothingWhileTheAutomationMenuIsOffOrTheButtonIsNotRight)
{
    auto knob = makeKnob();
    knob->setValue (0.25, juce::dontSendNotification);

    // Each of the two presses meets just one of the menu's conditions: first the right button with
    // the menu off, then the left button with it on.
    press (*knob, rightButton);
    knob->mouseUp (mouseEvent (*knob, start, noButton, start));
    knob->menuEnabled = true;
    press (*knob, leftButton);
    knob->mouseUp (mouseEvent (*knob, start, noButton, start));

    runPendingMessages();
    EXPECT_EQ (knob->getValue(), gridPoint (250));
    EXPECT_EQ (listener.count, 0);
}

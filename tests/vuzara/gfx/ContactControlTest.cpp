/*
 * Drives a contact control with hand-built mouse events and checks its value, the strip frame it
 * draws, its release callback and its slider notifications. The fixture gives it a two-frame
 * strip, so a drawn frame of 0 or 1 mirrors the value, and counts callbacks and notifications
 * separately. A press notifies through the message queue, so those tests run the pending messages
 * before they count, while the wheel notifies inside the call.
 */
#include "GfxTestSupport.h"

#include "vuzara/gfx/ContactControl.h"

using namespace gfxtest;
using vuzara::gfx::ContactControl;

namespace
{
class ContactControlTest : public GuiTest
{
protected:
    ContactControlTest()
    {
        control->onRelease = [this] { ++releases; };
    }

    void press (juce::ModifierKeys mods) { control->mouseDown (mouseEvent (*control, centre, mods, centre)); }

    void release (juce::ModifierKeys mods) { control->mouseUp (mouseEvent (*control, centre, mods, centre)); }

    const juce::Point<float> centre{4.0f, 4.0f};
    ListenerCount listener;
    // Declared after the listener whose address it takes, so it is destroyed before that listener.
    std::unique_ptr<ContactControl> control =
        vuzara::gfx::createContactControl (&listener, 1, 2, makeNumberedStrip (8, 8, 2));
    int releases = 0;
};
} // namespace

TEST_F (ContactControlTest, HeldByTheLeftButtonUntilAnyRelease)
{
    EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (1, 2, 8, 8));
    EXPECT_EQ (shownFrame (*control), 0);

    press (leftButton);
    EXPECT_EQ (control->getValue(), 1.0);
    EXPECT_EQ (shownFrame (*control), 1);
    control->mouseDrag (mouseEvent (*control, centre.translated (0.0f, 150.0f), leftButton, centre));
    EXPECT_EQ (control->getValue(), 1.0) << "a drag starts nothing";

    // The right button ends a hold that the left one began: the value falls from 1 to 0 and the
    // callback runs once.
    release (rightButton);
    EXPECT_EQ (control->getValue(), 0.0);
    EXPECT_EQ (shownFrame (*control), 0);
    EXPECT_EQ (releases, 1);
}

TEST_F (ContactControlTest, OneNotificationPerPressFromTheQueueAndNoneOnRelease)
{
    press (leftButton);
    EXPECT_EQ (listener.count, 0);
    runPendingMessages();
    EXPECT_EQ (listener.count, 1);

    release (leftButton);
    runPendingMessages();
    EXPECT_EQ (listener.count, 1);

    // A press while the value already stands at 1 (left there by the wheel) tells nobody.
    control->setValue (1.0, juce::dontSendNotification);
    press (leftButton);
    runPendingMessages();
    EXPECT_EQ (listener.count, 1);
}

TEST_F (ContactControlTest, RightPressChangesNothingButItsReleaseStillCallsBack)
{
    press (rightButton);
    EXPECT_EQ (control->getValue(), 0.0);
    release (rightButton);
    runPendingMessages();
    EXPECT_EQ (listener.count, 0);
    EXPECT_EQ (releases, 1);
}

TEST_F (ContactControlTest, NotMomentaryIgnoresPressesAndReleases)
{
    control->momentary = false;
    press (leftButton);
    release (leftButton);
    runPendingMessages();
    EXPECT_EQ (control->getValue(), 0.0);
    // Both counters start at 0 and only go up, so a sum of 0 proves that each is 0.
    EXPECT_EQ (releases + listener.count, 0);
}

TEST_F (ContactControlTest, WheelChangesTheValueWithSynchronousNotification)
{
    control->mouseWheelMove (mouseEvent (*control, centre, noButton, centre), wheelStep (0.5f));
    EXPECT_GT (control->getValue(), 0.0);
    // The queue has not been run here, so the count of 1 must come from within the wheel call.
    EXPECT_EQ (listener.count, 1);
}

TEST_F (ContactControlTest, HoverTracksTheMouseAndTintsOnlyWhenAskedTo)
{
    control->mouseEnter (mouseEvent (*control, centre, noButton, centre));
    EXPECT_TRUE (control->hovered);
    const auto plain = paintAlone (*control).getPixelAt (4, 4);
    EXPECT_EQ (plain.getARGB(), juce::Colour ((juce::uint8)0, 0x40, 0x80).getARGB());

    control->tintOnHover = true;
    const auto tinted = paintAlone (*control).getPixelAt (4, 4);
    EXPECT_EQ (tinted.getRed(), 0);
    EXPECT_EQ (tinted.getGreen(), 0);
    EXPECT_EQ (tinted.getBlue(), 0);
    // The canvas starts transparent, so an opaque strip frame under the tint would read as alpha
    // 1. An alpha near 0.27 with black channels shows that no such frame lies beneath.
    EXPECT_NEAR (tinted.getFloatAlpha(), 0.27f, 0.01f);

    control->mouseExit (mouseEvent (*control, centre, noButton, centre));
    EXPECT_FALSE (control->hovered);
    EXPECT_EQ (paintAlone (*control).getPixelAt (4, 4).getARGB(), plain.getARGB());
}

/*
 * Checks a text overlay that stores a message, shows it on request, holds it for a number of timer
 * ticks and then fades it out. The tests call the timer callback directly instead of waiting for
 * the timer, so each tick is counted exactly. Setting the text only marks it as pending; the fade
 * starts, and the opacity is set to 0.95, when the pending text is shown.
 */
#include "GfxTestSupport.h"

#include "vuzara/gfx/InfoText.h"

using namespace gfxtest;
using vuzara::gfx::InfoText;

namespace
{
class InfoTextTest : public GuiTest
{
protected:
    InfoText info;
};
} // namespace

TEST_F (InfoTextTest, SetTextOnlyStoresItAndShowStartsTheFadeOnce)
{
    info.intervalMs = 40;
    info.setText ("Hello");
    EXPECT_TRUE (info.newText);
    EXPECT_EQ (info.alpha, 0.0);
    EXPECT_FALSE (info.isTimerRunning());

    info.showPendingText();
    EXPECT_FALSE (info.newText);
    EXPECT_EQ (info.alpha, 0.95);
    EXPECT_EQ (info.tickCount, 0);
    EXPECT_TRUE (info.isTimerRunning());
    EXPECT_EQ (info.getTimerInterval(), 40);

    // Nothing new: no restart, not even with another interval.
    info.stopTimer();
    info.intervalMs = 10;
    // The pending flag was cleared by the first call, so this one must leave the stopped timer
    // alone.
    info.showPendingText();
    EXPECT_FALSE (info.isTimerRunning());
}

TEST_F (InfoTextTest, HoldsForItsTicksThenFadesByTheFactor)
{
    info.holdTicks = 3;
    info.decay = 0.5;
    info.setText ("x");
    info.showPendingText();

    for (int i = 1; i <= 3; ++i)
    {
        info.timerCallback();
        EXPECT_EQ (info.tickCount, i);
        EXPECT_EQ (info.alpha, 0.95);
    }
    // The fourth tick is the first past the hold of three, and 0.95 * 0.5 = 0.475.
    info.timerCallback();
    EXPECT_EQ (info.alpha, 0.475);
}

TEST_F (InfoTextTest, HalvingWithoutHoldEndsOnTheTenthTick)
{
    info.holdTicks = 0;
    info.decay = 0.5;
    info.setText ("x");
    info.showPendingText();

    // After nine halvings the opacity is about 0.00186, still above the end threshold of 0.001.
    // The tenth gives about 0.00093, so the opacity is set to 0 and the timer stops.
    for (int tick = 1; tick <= 9; ++tick)
    {
        info.timerCallback();
        EXPECT_DOUBLE_EQ (info.alpha, 0.95 * std::pow (0.5, tick));
        ASSERT_TRUE (info.isTimerRunning()) << "tick " << tick;
    }
    info.timerCallback();
    EXPECT_EQ (info.alpha, 0.0);
    EXPECT_FALSE (info.isTimerRunning());
}

TEST_F (InfoTextTest, ReachingTheThresholdExactlyEndsTheFade)
{
    info.holdTicks = 0;
    info.setText ("x");
    info.showPendingText();
    info.decay = 0.001 / 0.95;
    info.alpha = 0.95;
    // 0.95 * (0.001 / 0.95) rounds to exactly 0.001 in double precision.
    ASSERT_EQ (0.95 * info.decay, 0.001);
    info.timerCallback();
    EXPECT_EQ (info.alpha, 0.0);
    EXPECT_FALSE (info.isTimerRunning());
}

TEST_F (InfoTextTest, NegativeOrNanOpacityLeavesTheTickAlone)
{
    info.setText ("x");
    info.showPendingText();
    for (double bad : {-0.5, std::nan ("")})
    {
        // Neither value may advance the tick count or stop the timer.
        info.alpha = bad;
        info.timerCallback();
        EXPECT_EQ (info.tickCount, 0);
        EXPECT_TRUE (info.isTimerRunning());
    }
}

TEST_F (InfoTextTest, PaintsTheWordsInWhitesmokeAtTheCurrentOpacityAndNothingElse)
{
    info.setBounds (0, 0, 120, 30);
    info.font = juce::Font (24.0f, juce::Font::bold);
    info.setText ("MMMM");
    info.showPendingText();
    // Set after the text is shown, because showing it puts the opacity at 0.95.
    info.alpha = 0.5;

    const auto image = paintAlone (info);
    int inked = 0;
    juce::uint8 strongest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() == 0)
                continue;
            ++inked;
            strongest = juce::jmax (strongest, p.getAlpha());
            // Whitesmoke, to the precision that unpremultiplying a translucent pixel leaves.
            if (p.getAlpha() > 96)
            {
                // At alpha 97 one step of a premultiplied channel is worth about 2.6 levels once
                // divided out, hence the tolerance of 6.
                ASSERT_NEAR (p.getRed(), 0xf5, 6);
                ASSERT_EQ (p.getRed(), p.getGreen());
                ASSERT_EQ (p.getRed(), p.getBlue());
            }
        }
    // Makes sure that the colour checks in the loop had pixels to work on.
    EXPECT_GT (inked, 20);
    // Half of 255 is 127.5.
    EXPECT_NEAR (strongest, 128, 2) << "full coverage at opacity 0.5";
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "the corners stay transparent";

    bool clicks = true, childClicks = true;
    info.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

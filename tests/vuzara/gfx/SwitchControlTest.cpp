#include "GfxTestSupport.h"

#include "vuzara/gfx/SwitchControl.h"

using namespace gfxtest;
using vuzara::gfx::SwitchControl;

namespace
{
class SwitchControlTest : public GuiTest
{
protected:
    SwitchControlTest()
    {
        control->onToggle = [this]
        {
            ++toggles;
            listenersHadHeardAtToggle = listener.count;
        };
        control->onRightClick = [this] { ++rightClicks; };
    }

    void click (juce::ModifierKeys mods)
    {
        control->mouseDown (mouseEvent (*control, centre, mods, centre));
        control->mouseUp (mouseEvent (*control, centre, noButton, centre));
    }

    const juce::Point<float> centre{5.0f, 5.0f};
    ListenerCount listener;
    std::unique_ptr<SwitchControl> control =
        vuzara::gfx::createSwitchControl (&listener, 3, 4, makeNumberedStrip (10, 10, 2));
    int toggles = 0;
    int rightClicks = 0;
    int listenersHadHeardAtToggle = -1;
};
} // namespace

TEST_F (SwitchControlTest, FactoryBuildsATwoFrameSwitchAtZero)
{
    EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (3, 4, 10, 10));
    EXPECT_EQ (control->numFrames, 2);
    EXPECT_EQ (control->getValue(), 0.0);
    EXPECT_TRUE (control->clickable);
    EXPECT_FALSE (control->menuEnabled);
    EXPECT_EQ (shownFrame (*control), 0);
}

TEST_F (SwitchControlTest, LeftClickFlipsAroundTheMiddle)
{
    const std::pair<double, double> cases[] = {
        {0.0, 1.0}, {1.0, 0.0}, {0.5000000237487257, 0.0}, {0.3000000142492354, 1.0}};

    for (auto [before, after] : cases)
    {
        control->setValue (before, juce::dontSendNotification);
        click (leftButton);
        EXPECT_EQ (control->getValue(), after) << "from " << before;
        EXPECT_EQ (shownFrame (*control), after >= 0.5 ? 1 : 0);
    }
    EXPECT_EQ (toggles, 4);
}

TEST_F (SwitchControlTest, ToggleCallbackRunsBeforeTheListenersHearFromTheQueue)
{
    click (leftButton);
    EXPECT_EQ (listenersHadHeardAtToggle, 0);
    EXPECT_EQ (listener.count, 0);
    runPendingMessages();
    EXPECT_EQ (listener.count, 1);
}

TEST_F (SwitchControlTest, RightClickCallsBackWithoutTogglingAndBothButtonsDoBoth)
{
    click (rightButton);
    EXPECT_EQ (control->getValue(), 0.0);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (toggles, 0);

    click (bothButtons);
    EXPECT_EQ (control->getValue(), 1.0);
    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (toggles, 1);
}

TEST_F (SwitchControlTest, NotClickableSwitchIgnoresEveryClick)
{
    control->setValue (1.0, juce::dontSendNotification);
    control->clickable = false;
    click (leftButton);
    click (rightButton);
    click (bothButtons);
    runPendingMessages();

    EXPECT_EQ (control->getValue(), 1.0);
    EXPECT_EQ (toggles + rightClicks + listener.count, 0);
}

TEST_F (SwitchControlTest, DragChangesNothingButTheWheelMovesTheValueSynchronously)
{
    control->mouseDown (mouseEvent (*control, centre, leftButton, centre));
    runPendingMessages();
    listener.count = 0;
    control->mouseDrag (mouseEvent (*control, centre.translated (0.0f, -200.0f), leftButton, centre));
    control->mouseDrag (mouseEvent (*control, centre.translated (0.0f, 200.0f), leftButton, centre));
    EXPECT_EQ (control->getValue(), 1.0);
    control->mouseUp (mouseEvent (*control, centre, noButton, centre));

    control->mouseWheelMove (mouseEvent (*control, centre, noButton, centre), wheelStep (-0.5f));
    EXPECT_LT (control->getValue(), 1.0);
    EXPECT_EQ (listener.count, 1);
}

TEST_F (SwitchControlTest, HandsItsTextToTheDisplayOnceFiftyMillisecondsAfterTheLastEntry)
{
    // Without a display, entering starts nothing.
    control->mouseEnter (mouseEvent (*control, centre, noButton, centre));
    EXPECT_FALSE (control->isTimerRunning());

    vuzara::gfx::InfoText display;
    control->infoText = &display;
    control->infoString = "Quality";
    control->mouseEnter (mouseEvent (*control, centre, noButton, centre));
    EXPECT_TRUE (control->isTimerRunning());
    EXPECT_EQ (control->getTimerInterval(), 50);
    EXPECT_FALSE (display.newText);

    control->timerCallback();
    EXPECT_TRUE (display.newText);
    EXPECT_EQ (display.text, "Quality");
    EXPECT_FALSE (control->isTimerRunning()) << "one hand-over per entry";

    // Cleared while the timer runs: the tick only stops the timer.
    display.newText = false;
    control->mouseEnter (mouseEvent (*control, centre, noButton, centre));
    control->infoText = nullptr;
    control->timerCallback();
    EXPECT_FALSE (control->isTimerRunning());
    EXPECT_FALSE (display.newText);
}

/*
 * Checks how a knob writes to the parameter attached to it and how it follows that parameter.
 * Positions run from 0 to 1 and are snapped to the control's grid before they reach the parameter,
 * so expected values carry a small grid offset. Parameter observers and slider listeners are
 * counted apart, because a write reaches the observers at once while a followed change reaches the
 * listeners through the message queue.
 */
#include "GfxTestSupport.h"

#include "vuzara/gfx/FilmStripKnob.h"
#include "vuzara/params/InternalParameter.h"

using namespace gfxtest;
using vuzara::InternalParameter;

namespace
{
// A parameter that records whether anybody was told of a change.
struct RecordingObserver : vuzara::ParamObserver
{
    void parameterChanged (InternalParameter*) override { ++changes; }
    void updateFromParameter (InternalParameter*) override {}
    int changes = 0;
};

class EditableControlTest : public GuiTest
{
protected:
    EditableControlTest()
    {
        continuous.setup ("c", "Continuous", 2.0, 0.0, 10.0, 0.1, "", "", 1.0);
        skewed.setup ("s", "Skewed", 2.0, 0.0, 10.0, 0.1, "", "", 0.3);
        stepped.setupStepped ("n", "Stepped", 1, "", "");
        // Only this parameter gets the recording observer, so its count ignores writes to the
        // skewed and stepped ones.
        continuous.addObserver (&observer);
        knob->addListener (&listener);
    }

    InternalParameter continuous, skewed, stepped;
    RecordingObserver observer;
    ListenerCount listener;
    // Declared last and so destroyed first, while the parameters it may observe and the listener
    // added to it still exist.
    std::unique_ptr<vuzara::gfx::FilmStripKnob> knob =
        vuzara::gfx::createFilmStripKnob (nullptr, 0, 0, makeNumberedStrip (8, 8, 81), 81);
};
} // namespace

TEST_F (EditableControlTest, UnattachedControlWritesNothingButItsListenersHearEveryNotifiedChange)
{
    knob->attachParameter (nullptr, true);
    EXPECT_EQ (knob->attachedParameter, nullptr);

    knob->setValue (0.7, juce::sendNotificationSync);
    knob->setValue (0.2, juce::sendNotificationAsync);
    runPendingMessages();

    // One notification came inside the synchronous call and one from the queue.
    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (continuous.getValue(), 2.0);
    EXPECT_EQ (observer.changes, 0);
}

TEST_F (EditableControlTest, PositionMapsLinearlyOntoTheParameterRangeWhateverTheSkew)
{
    for (auto* p : {&continuous, &skewed})
    {
        auto control = vuzara::gfx::createFilmStripKnob (nullptr, 0, 0, juce::Image(), 81);
        control->attachParameter (p, false);
        control->setValue (0.5, juce::sendNotificationSync);
        // Position 0.5 snaps to 500 grid steps, 0.5000000237487257, and ten times that is the
        // expected value. The parameter with skew 0.3 must give the same number.
        EXPECT_NEAR (p->getValue(), 5.0000002374872565, 1e-12) << p->getName();
    }
    // The loop writes to two parameters but only one of them is observed, so one change is
    // counted.
    EXPECT_EQ (observer.changes, 1) << "the other observers are told";
}

TEST_F (EditableControlTest, SteppedParameterIsRoundedToItsInterval)
{
    knob->attachParameter (&stepped, false);
    knob->setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (stepped.getValue(), 0.0) << "0..1 in whole steps";
    knob->setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (stepped.getValue(), 1.0);
}

TEST_F (EditableControlTest, FollowingTheParameterWritesOnlyTheGridDistanceBack)
{
    knob->attachParameter (&continuous, true);
    continuous.setValue (2.5);
    // Taken after the parameter was set, so that the difference below counts only what the knob
    // writes back.
    const auto changesBefore = observer.changes;

    knob->updateFromParameter (&continuous);
    EXPECT_EQ (knob->getValue(), gridPoint (250));
    // 2.5 in 0..10 is position 0.25, which snaps to 0.25000001187436283. Mapped back, that is
    // about 1.2e-7 above the value set, and this counts as a change of its own.
    EXPECT_NEAR (continuous.getValue(), 2.5000001187436283, 1e-15);
    EXPECT_EQ (observer.changes, changesBefore + 1);
    EXPECT_EQ (listener.count, 0) << "the listeners hear of it from the message queue";

    runPendingMessages();
    EXPECT_EQ (listener.count, 1);
}

TEST_F (EditableControlTest, FollowingIgnoresOtherAndNonContinuousParameters)
{
    knob->attachParameter (&stepped, false);
    stepped.setValue (1.0);
    knob->updateFromParameter (&stepped);
    // This one is continuous but is not the attached parameter, whereas the stepped one above is
    // attached but not continuous.
    knob->updateFromParameter (&continuous);
    knob->updateFromParameter (nullptr);

    auto other = vuzara::gfx::createFilmStripKnob (nullptr, 0, 0, juce::Image(), 81);
    other->updateFromParameter (&continuous);

    // Running the queue first makes the zero count below cover asynchronous notifications too.
    runPendingMessages();
    EXPECT_EQ (knob->getValue(), 0.0);
    EXPECT_EQ (other->getValue(), 0.0);
    EXPECT_EQ (stepped.getValue(), 1.0);
    EXPECT_EQ (listener.count, 0);
}

TEST_F (EditableControlTest, ObservingControlIgnoresNotificationsAndLeavesTheListWhenDestroyed)
{
    knob->attachParameter (&continuous, true);
    // The fixture's observer and the knob, which joined the list through the true flag.
    EXPECT_EQ (continuous.getNumObservers(), 2);

    continuous.setValue (7.0);
    EXPECT_EQ (knob->getValue(), 0.0) << "a notification does not move the control";

    knob.reset();
    EXPECT_EQ (continuous.getNumObservers(), 1);
    EXPECT_EQ (continuous.getObserver (0), &observer);

    auto notObserving = vuzara::gfx::createFilmStripKnob (nullptr, 0, 0, juce::Image(), 81);
    notObserving->attachParameter (&continuous, false);
    notObserving.reset();
    EXPECT_EQ (continuous.getNumObservers(), 1);
}

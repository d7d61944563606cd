#include "DesktopTestSupport.h"

#include "vuzara/gfx/FilmStripKnob.h"
#include "vuzara/params/AutomatableParameter.h"
#include "vuzara/params/InternalParameter.h"

using namespace desktoptest;
using vuzara::AutomatableParameter;
using vuzara::InternalParameter;

namespace
{
// Ends whatever menu is open, from the timer of the menu's own modal loop, and records whether
// one was open.
struct MenuDismisser : juce::Timer
{
    void timerCallback() override
    {
        if (juce::PopupMenu::dismissAllActiveMenus())
        {
            dismissedAMenu = true;
            stopTimer();
        }
    }

    bool dismissedAMenu = false;
};

juce::Image plainStrip (int frames)
{
    juce::Image strip (juce::Image::ARGB, 30, 30 * frames, true);
    juce::Graphics (strip).fillAll (juce::Colours::grey);
    return strip;
}

// A press of the real mouse, as the window's peer receives it from the display.
void mouseThroughPeer (juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = peer->getComponent().getLocalPoint (&c, local).toFloat();
    static juce::int64 time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time += 10);
}

// A knob for the parameter with the automation menu switched on.
std::unique_ptr<vuzara::gfx::FilmStripKnob> makeMenuKnob (InternalParameter& parameter,
                                                          juce::Array<AutomatableParameter*>& slots, int& tag)
{
    auto knob = vuzara::gfx::createFilmStripKnob (nullptr, 40, 40, plainStrip (81), 81);
    knob->parameter = &parameter;
    knob->automationSlots = &slots;
    knob->linkTag = &tag;
    knob->menuEnabled = true;
    return knob;
}

class KnobMenuDesktopTest : public DesktopTest
{
};
} // namespace

TEST_F (KnobMenuDesktopTest, RightClickOpensTheRealMenuAndADismissalChangesNothing)
{
    // The slots outlive the parameter, which unlinks its slot when it goes.
    AutomatableParameter first (1), second (2);
    InternalParameter drive;
    drive.setup ("ROZ_Drive", "Drive", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
    juce::Array<AutomatableParameter*> slots{&first, &second};
    int reports = 0;
    for (auto* slot : slots)
        slot->setHostNotifier ([&reports] (int, float) { ++reports; });
    second.link (&drive, 1);
    reports = 0;
    int tag = 1;

    auto knob = makeMenuKnob (drive, slots, tag);
    window.addAndMakeVisible (*knob);

    MenuDismisser dismisser;
    dismisser.startTimer (100);

    // The press returns once the menu's modal loop has ended.
    mouseThroughPeer (*knob, {15, 15}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (dismisser.dismissedAMenu) << "no menu was open when the timer looked";
    mouseThroughPeer (*knob, {15, 15}, juce::ModifierKeys());

    EXPECT_FALSE (first.isLinked());
    EXPECT_EQ (second.getLinkedParameter(), &drive);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (knob->getValue(), 0.0);

    window.removeChildComponent (knob.get());
}

// The host may close the window while a knob's menu is open: the knob is deleted inside the
// menu's modal loop, and its press handler must not touch it afterwards (an ASan build reports
// such a read; here the pop-up menu that would follow must not open on a deleted knob).
TEST_F (KnobMenuDesktopTest, AKnobDeletedWhileItsMenuIsOpenIsNotTouchedAfterwards)
{
    AutomatableParameter slot (1);
    InternalParameter drive;
    drive.setup ("ROZ_Drive", "Drive", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
    juce::Array<AutomatableParameter*> slots{&slot};
    int tag = 1;

    auto knob = makeMenuKnob (drive, slots, tag);
    int popupResults = 0;
    juce::PopupMenu popup;
    popup.addItem (1, "never shown");
    knob->hasPopupMenu = true;
    knob->popupMenu = &popup;
    knob->onPopupResult = [&popupResults] (int) { ++popupResults; };
    window.addAndMakeVisible (*knob);

    struct Closer : juce::Timer
    {
        std::unique_ptr<vuzara::gfx::FilmStripKnob>* knob = nullptr;
        juce::Component* window = nullptr;
        int menusAfterDeletion = 0;
        void timerCallback() override
        {
            if (!juce::PopupMenu::dismissAllActiveMenus())
                return;
            if (*knob == nullptr)
            {
                ++menusAfterDeletion;
                return;
            }
            window->removeChildComponent (knob->get());
            knob->reset();
        }
    } closer;
    closer.knob = &knob;
    closer.window = &window;
    closer.startTimer (100);

    mouseThroughPeer (*knob, {15, 15}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

    closer.stopTimer();

    EXPECT_EQ (knob, nullptr) << "the menu was never open";
    EXPECT_EQ (closer.menusAfterDeletion, 0) << "a menu opened for the deleted knob";
    EXPECT_EQ (popupResults, 0);
}

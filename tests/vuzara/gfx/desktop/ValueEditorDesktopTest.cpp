#include "DesktopTestSupport.h"

#include "vuzara/gfx/AutomationControl.h"
#include "vuzara/gfx/PopupEditComponent.h"
#include "vuzara/gfx/ValueEditor.h"
#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ObserverLog.h"

using namespace desktoptest;
using vuzara::InternalParameter;
using vuzara::gfx::PopupEditComponent;

namespace
{
// The value editor opened for a 0..1 parameter shown as 0..100, pointing at a control inside
// the window.
class ValueEditorDesktopTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        parameter.setup ("ROZ_Blend", "Blend", 0.5, 0.0, 1.0, 0.001, "%", "", 1.0);
        parameter.setDisplayRange ({0.0, 100.0});
        parameter.setValue (0.25);
        parameter.addObserver (&observer);

        control.setBounds (30, 40, 50, 50);
        window.addAndMakeVisible (control);
    }

    void TearDown() override
    {
        DesktopTest::TearDown();
        parameter.removeObserver (&observer);
    }

    // Opens the editor and waits until its box is on the desktop and the field has settled (its
    // text value announces the opening text from the message loop and would overwrite keys typed
    // before that).
    void open()
    {
        vuzara::gfx::showValueEditor (control, parameter);
        ASSERT_TRUE (runUntil ([this] { return findEditor(); }));
        ASSERT_TRUE (runPostedMessages());
    }

    bool findEditor()
    {
        box = findOnDesktop<juce::CallOutBox>();
        editor = box == nullptr ? nullptr : dynamic_cast<PopupEditComponent*> (box->getChildComponent (0));
        return editor != nullptr && box->isShowing();
    }

    // Key presses as the focused field receives them, one character at a time; then every text
    // notification they posted is run.
    void type (const juce::String& text)
    {
        for (auto c : text)
            editor->getValueField().keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
        ASSERT_TRUE (runPostedMessages());
    }

    void typeNew (const juce::String& text)
    {
        editor->getValueField().selectAll();
        type (text);
    }

    void pressReturn()
    {
        editor->getValueField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (runPostedMessages());
    }

    InternalParameter parameter;
    ObserverLog log;
    LoggingObserver observer{log, "observer"};
    juce::Component control;
    juce::CallOutBox* box = nullptr;
    juce::Component::SafePointer<PopupEditComponent> editor;
};
} // namespace

TEST_F (ValueEditorDesktopTest, OpensInACallOutBoxOnTheDesktopPointingAtTheControl)
{
    open();
    ASSERT_NE (editor, nullptr);

    EXPECT_TRUE (box->isOnDesktop());
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_EQ (editor->getWidth(), 125);
    EXPECT_EQ (editor->getHeight(), 60);
    EXPECT_EQ (editor->getValueField().getText(), "25.000");

    // The box lies beside the control, its arrow touching the control's area on the screen.
    const auto target = control.getScreenBounds();
    const auto bubble = box->getScreenBounds();
    EXPECT_TRUE (bubble.expanded (2).intersects (target)) << bubble.toString() << " / " << target.toString();
    EXPECT_FALSE (bubble.reduced (4).intersects (target)) << bubble.toString() << " / " << target.toString();
}

TEST_F (ValueEditorDesktopTest, TypedTextIsFilteredAsItArrives)
{
    open();
    ASSERT_NE (editor, nullptr);

    typeNew ("12abc");
    EXPECT_EQ (editor->getValueField().getText(), "12");

    typeNew ("1e5+2");
    EXPECT_EQ (editor->getValueField().getText(), "152");

    typeNew ("-1,5 .2");
    EXPECT_EQ (editor->getValueField().getText(), "-1,5 .2");

    typeNew (juce::String::fromUTF8 ("7\xc2\xa8@_("));
    EXPECT_EQ (editor->getValueField().getText(), "7");
    EXPECT_EQ (parameter.getValue(), 0.25) << "typing applies nothing";
    EXPECT_TRUE (log.entries.empty());
}

TEST_F (ValueEditorDesktopTest, ReturnAppliesAndKeepsTheBoxOpen)
{
    open();
    ASSERT_NE (editor, nullptr);

    typeNew ("50");
    pressReturn();
    EXPECT_EQ (parameter.getValue(), 0.5);
    EXPECT_EQ (log.entries.size(), 1u);
    EXPECT_TRUE (editor->getRowTexts()[0].startsWith ("Value: 50.000"));

    // The same value again notifies nobody; the box stays through both.
    pressReturn();
    EXPECT_EQ (log.entries.size(), 1u);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (box->isShowing());
    EXPECT_EQ (editor->getValueField().getText(), "50") << "the field is not refreshed";
}

TEST_F (ValueEditorDesktopTest, OkAppliesThenClosesTheBoxWhichDeletesTheEditor)
{
    open();
    ASSERT_NE (editor, nullptr);

    typeNew ("1,5");
    editor->getOkButton().triggerClick();

    ASSERT_TRUE (runUntil ([this] { return editor == nullptr; })) << "the editor was never deleted";
    EXPECT_NEAR (parameter.getValue(), 0.015, 1e-12);
    EXPECT_EQ (log.entries.size(), 1u);
    EXPECT_TRUE (runUntil ([] { return findOnDesktop<juce::CallOutBox>() == nullptr; }));
}

TEST_F (ValueEditorDesktopTest, ReturnDismissesOpenMenusOnlyForAnEditorThatServesInAMenu)
{
    open();
    ASSERT_NE (editor, nullptr);

    // A menu open beside the box; its window is the desktop's newest component.
    const auto componentsBefore = juce::Desktop::getInstance().getNumComponents();
    auto menuClosed = std::make_shared<bool> (false);
    juce::PopupMenu menu;
    menu.addItem (1, "item");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control),
                        [menuClosed] (int) { *menuClosed = true; });
    ASSERT_TRUE (
        runUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > componentsBefore; }));

    pressReturn();
    EXPECT_FALSE (*menuClosed) << "the editor in its call-out box dismisses nothing beyond the box";

    editor->hostMenu = &menu;
    pressReturn();
    EXPECT_TRUE (runUntil ([&] { return *menuClosed; }));
}

TEST_F (ValueEditorDesktopTest, SetValueFromTheMenuOpensTheEditorAtTheControl)
{
    vuzara::gfx::AutomationControl menu;
    juce::Array<vuzara::AutomatableParameter*> noSlots;
    menu.menuEnabled = true;
    menu.parameter = &parameter;
    menu.automationSlots = &noSlots;

    menu.applyMenuChoice (vuzara::gfx::AutomationControl::setValueId, &control);
    ASSERT_TRUE (runUntil ([this] { return findEditor(); }));
    EXPECT_EQ (editor->getValueField().getText(), "25.000");
}

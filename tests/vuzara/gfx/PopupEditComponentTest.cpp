/*
 * Checks a popup editor that shows a parameter's value in display units and writes a typed value
 * back when Return or OK is handled. Typed text passes through several steps: rejected characters
 * are dropped, the first comma becomes a point, the number is clamped to the display range, and
 * the result is mapped onto the parameter's own range. Decibel parameters convert through 20 log10
 * instead, with -100 standing for a gain of 0. Most tests run tables of cases, each with a freshly
 * set up parameter, and call the editor's handlers directly.
 */
#include "GfxTestSupport.h"

#include "vuzara/gfx/PopupEditComponent.h"
#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ObserverLog.h"

#include <cmath>
#include <functional>

using namespace gfxtest;
using vuzara::InternalParameter;
using vuzara::gfx::PopupEditComponent;

namespace
{
// Continuous 0..1 with a display range of 0..100 unless a case says otherwise.
void setupPercent (InternalParameter& p, double value)
{
    p.setup ("ROZ_Blend", "Blend", 0.5, 0.0, 1.0, 0.001, "%", "", 1.0);
    // A parameter value of 0.25 therefore appears in the editor as 25.
    p.setDisplayRange ({0.0, 100.0});
    p.setValue (value);
}

void setupDecibels (InternalParameter& p, double value, double minimum = 0.0, double maximum = 1.0)
{
    // The range is in linear gain, although the editor shows and reads decibels: a gain of 0.5
    // appears as -6.021.
    p.setup ("ROZ_Input", "Input", 1.0, minimum, maximum, 0.001, "dB", "", 1.0);
    p.setDecibelDisplay (true);
    p.setValue (value);
}

using ParameterSetup = std::function<void (InternalParameter&)>;

// Opens an editor for a freshly set up parameter, types the text into its field without
// notification and presses Return; reports the value and how many notifications reached an
// observer added after the setup.
struct ReturnResult
{
    double value;
    // Counts entries in the observer's log, so 0 means that Return told nobody.
    size_t notifications;
    juce::String fieldAfter;
};

// Runs one whole edit on local objects, so no state passes from one case to the next. The setup
// runs before the observer is added, which keeps its own changes out of the count.
ReturnResult typeAndReturn (const ParameterSetup& setup, const juce::String& typed)
{
    InternalParameter p;
    setup (p);
    ObserverLog log;
    LoggingObserver observer (log, "observer");
    p.addObserver (&observer);

    PopupEditComponent editor (p);
    // With false the field sends no text-change message, so any effect on the parameter comes from
    // the Return handler.
    editor.getValueField().setText (typed, false);
    editor.textEditorReturnKeyPressed (editor.getValueField());

    const ReturnResult result{p.getValue(), log.entries.size(), editor.getValueField().getText()};
    // The observer is declared after the parameter and is destroyed before it, so it must leave
    // the list first or the parameter would keep a dangling pointer.
    p.removeObserver (&observer);
    return result;
}

class PopupEditComponentTest : public GuiTest
{
};
} // namespace

TEST_F (PopupEditComponentTest, RejectSetIsTheLettersAndTwentySignsStoredAsUtf8)
{
    // There are 52 letters and 20 signs, 72 characters in all. The diaeresis takes two bytes in
    // UTF-8 and the others one, which makes 73 bytes plus the terminating zero.
    EXPECT_EQ (sizeof (PopupEditComponent::rejectedCharactersUtf8), 74u)
        << "73 bytes and the terminating zero";
    const auto rejected = PopupEditComponent::getRejectedCharacters();
    EXPECT_EQ (rejected.length(), 72);
    EXPECT_TRUE (rejected.containsChar ((juce::juce_wchar)0x00a8)) << "the diaeresis, one character";

    for (juce::juce_wchar c = 'a'; c <= 'z'; ++c)
    {
        EXPECT_TRUE (rejected.containsChar (c));
        EXPECT_TRUE (rejected.containsChar (c - 'a' + 'A'));
    }
    for (auto c : juce::String ("+:;!#$%&/()=?`'^*@_"))
        EXPECT_TRUE (rejected.containsChar (c)) << (char)c;
    // These must stay typeable, since a number may need digits, a point or comma, a minus sign and
    // surrounding spaces.
    for (auto c : juce::String ("0123456789.,- "))
        EXPECT_FALSE (rejected.containsChar (c)) << (char)c;
}

TEST_F (PopupEditComponentTest, FieldButtonAndLayout)
{
    // Declared before the editor that is built on it, so it outlives that editor.
    InternalParameter p;
    setupPercent (p, 0.25);
    PopupEditComponent editor (p);
    editor.setSize (125, 60);

    auto& field = editor.getValueField();
    EXPECT_EQ (field.getText(), "25.000");
    EXPECT_FALSE (field.isReadOnly());
    EXPECT_TRUE (field.isCaretVisible());
    EXPECT_TRUE (field.getWantsKeyboardFocus());
    EXPECT_EQ (field.getFont().getHeight(), 14.0f);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colour (0xfffafafa));
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff900909));
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colours::white.withAlpha (0.5f));
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xf6730004));
    EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), juce::Colour (0xff900000));
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (0, 36, 92, 18));

    auto& ok = editor.getOkButton();
    EXPECT_EQ (ok.getName(), "OK");
    EXPECT_EQ (ok.getButtonText(), "OK");
    EXPECT_EQ (ok.getTooltip(), "Sets the new value.");
    // The field ends at x = 92 and the button fills 93 to 125, flush with the right edge of the
    // editor.
    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (93, 36, 32, 18));
    EXPECT_TRUE (ok.isVisible());
    EXPECT_TRUE (field.isVisible());

    int width = 0, height = 0;
    editor.getIdealSize (width, height);
    // The ideal size differs from the 125 by 60 set above, so it does not simply report the
    // current size.
    EXPECT_EQ (width, 200);
    EXPECT_EQ (height, 72);
    EXPECT_TRUE (editor.isTriggeredAutomatically());
}

TEST_F (PopupEditComponentTest, OpensWithTheValueInDisplayUnits)
{
    // Three decimals are expected in each case. 20 log10 0.5 is -6.0206 and shows as -6.021, while
    // a gain of 0, whose logarithm is infinite, shows as -100. The skew of 3 in the last case must
    // not matter: 10 + 0.75 * 10 = 17.5.
    const struct
    {
        ParameterSetup setup;
        const char* shown;
    } cases[] = {
        {[] (InternalParameter& p) { setupPercent (p, 0.25); }, "25.000"},
        {[] (InternalParameter& p) { setupDecibels (p, 0.5); }, "-6.021"},
        {[] (InternalParameter& p) { setupDecibels (p, 0.0); }, "-100.000"},
        {[] (InternalParameter& p) { setupDecibels (p, 1.0); }, "0.000"},
        // No clamping and no skew: display range 10..20 over 0..1.
        {[] (InternalParameter& p)
         {
             p.setup ("x", "x", 0.5, 0.0, 1.0, 0.001, "", "", 3.0);
             p.setDisplayRange ({10.0, 20.0});
             p.setValue (0.75);
         },
         "17.500"},
    };

    for (const auto& c : cases)
    {
        InternalParameter p;
        c.setup (p);
        PopupEditComponent editor (p);
        EXPECT_EQ (editor.getValueField().getText(), c.shown);
    }
}

TEST_F (PopupEditComponentTest, ReturnAppliesTheTypedValue)
{
    const auto percentAtQuarter = [] (InternalParameter& p) { setupPercent (p, 0.25); };
    const auto decibelsAtHalf = [] (InternalParameter& p) { setupDecibels (p, 0.5); };

    // Some cases traced: "150" is clamped to 100 and gives 1.0. "1,5,7" becomes "1.5,7", which
    // reads as 1.5 and gives 0.015. "12abc" loses its letters and gives 0.12. In decibels "-6"
    // gives 10 to the power -6/20, about 0.501, and "x" leaves no number, which reads as 0 dB and
    // so gives a gain of 1.0, not 0.
    const struct
    {
        const char* what;
        ParameterSetup setup;
        const char* typed;
        double expected;
        size_t notifications;
    } cases[] = {
        {"display units", percentAtQuarter, "50", 0.5, 1},
        {"clamped to the display range first", percentAtQuarter, "150", 1.0, 1},
        {"clamped below", percentAtQuarter, "-20", 0.0, 1},
        {"decimal comma", percentAtQuarter, "1,5", 0.015, 1},
        {"only the first comma becomes a point", percentAtQuarter, "1,5,7", 0.015, 1},
        {"rejected characters are ignored", percentAtQuarter, "12abc", 0.12, 1},
        {"spaces around the number", percentAtQuarter, " 7 ", 0.07, 1},
        {"no number reads as 0", percentAtQuarter, "abc", 0.0, 1},
        {"an empty field applies nothing", percentAtQuarter, "", 0.25, 0},
        {"the same value notifies nobody", percentAtQuarter, "25", 0.25, 0},
        {"decibels", decibelsAtHalf, "-6", std::pow (10.0, -0.3), 1},
        {"-100 gives 0", decibelsAtHalf, "-100", 0.0, 1},
        {"below -100 gives 0", decibelsAtHalf, "-150", 0.0, 1},
        {"0 dB above the maximum clamps", decibelsAtHalf, "6", 1.0, 1},
        {"no number is 0 dB", decibelsAtHalf, "x", 1.0, 1},
        {"-100 is then clamped to the minimum",
         [] (InternalParameter& p) { setupDecibels (p, 0.5, 0.1, 1.0); }, "-100", 0.1, 1},
        // Empty ranges would divide by zero and set a value that is not a number.
        {"empty display range applies nothing",
         [] (InternalParameter& p)
         {
             setupPercent (p, 0.25);
             // Replaces the range set by the helper with one of zero width, while the parameter's
             // own range stays 0..1.
             p.setDisplayRange ({5.0, 5.0});
         },
         "5", 0.25, 0},
        {"empty parameter range applies nothing",
         [] (InternalParameter& p)
         {
             // The default is taken unclamped: the value 0.7 lies outside the range 0.5..0.5.
             p.setup ("x", "x", 0.7, 0.5, 0.5, 0.0, "", "", 1.0);
             // Confirms that the setup kept a zero-width range, without which the case would test
             // nothing.
             ASSERT_EQ (p.getMinimum(), p.getMaximum());
         },
         "0.7", 0.7, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = typeAndReturn (c.setup, c.typed);
        // The tolerance absorbs rounding in the mapping. The notification count below is exact,
        // and it tells an edit that was skipped from one that wrote a value.
        EXPECT_NEAR (result.value, c.expected, 1e-12);
        EXPECT_EQ (result.notifications, c.notifications);
        EXPECT_EQ (result.fieldAfter, c.typed) << "Return leaves the field as it is";
    }
}

// A value typed beyond the display range is clamped to it before it is mapped, so it lands
// exactly where the range's end lands. The parameter's own clamp alone would differ: the end of
// 0..100 maps onto 0.2 + (0.9 - 0.2), one step of rounding below the maximum 0.9, which a value
// mapped beyond the end and then clamped to the parameter's range would reach instead.
TEST_F (PopupEditComponentTest, ValueBeyondTheDisplayRangeLandsOnItsEnd)
{
    const auto setup = [] (InternalParameter& p)
    {
        p.setup ("x", "x", 0.5, 0.2, 0.9, 0.001, "", "", 1.0);
        p.setDisplayRange ({0.0, 100.0});
    };
    // Without this rounding gap both ways of clamping would end on the same number, and the test
    // could not tell them apart.
    ASSERT_LT (0.2 + (0.9 - 0.2), 0.9);

    const auto atEnd = typeAndReturn (setup, "100").value;
    // Compared exactly, because the difference at stake is a single rounding step that a tolerance
    // would hide.
    EXPECT_EQ (atEnd, 0.2 + (0.9 - 0.2));
    EXPECT_EQ (typeAndReturn (setup, "150").value, atEnd);
}

TEST_F (PopupEditComponentTest, RowsShowValueDefaultAndRange)
{
    // The value row has three decimals, while the default and the range use the shortest plain
    // form. The first case maps its default 0.5 onto 0..100 and so shows 50.
    const struct
    {
        const char* what;
        ParameterSetup setup;
        juce::StringArray rows;
    } cases[] = {
        {"display units with the label",
         [] (InternalParameter& p) { setupPercent (p, 0.25); },
         {"Value: 25.000 %", "Default: 50 ", "Range: 0 to 100"}},
        // Skew 0.5: the default row maps the skewed position, the value row the linear one.
        {"skewed default",
         [] (InternalParameter& p)
         {
             p.setup ("x", "x", 0.25, 0.0, 1.0, 0.001, "", "", 0.5);
             // The value equals the default, so the two rows can differ only through their
             // mapping: 0.25 stays linear in one and becomes 0.25 squared, 0.0625, in the other.
             p.setValue (0.25);
         },
         {"Value: 0.250 ", "Default: 0.0625 ", "Range: 0 to 1"}},
        // The value row falls back to the label; the default row never does.
        {"value texts",
         [] (InternalParameter& p)
         {
             p.setupList ("x", "x", 0, "steps", "");
             // Only 1 has a text. The value and the default are both 0, so the value row shows the
             // label and the default row ends after its number.
             p.addValueText (1, "one");
             p.setDisplayRange ({0.0, 4.0});
         },
         {"Value: 0.000 steps", "Default: 0 ", "Range: 0 to 4"}},
        {"default text for the truncated default",
         [] (InternalParameter& p)
         {
             p.setup ("x", "x", 0.5, 0.0, 1.0, 0.001, "units", "", 1.0);
             // The default 0.5 maps to 1.5 in 0..3, which truncates to 1 and finds this text. The
             // value 0.4 maps to 1.2, and its row shows the label instead.
             p.addValueText (1, "one");
             p.setDisplayRange ({0.0, 3.0});
             p.setValue (0.4);
         },
         {"Value: 1.200 units", "Default: 1.5 one", "Range: 0 to 3"}},
        {"decibels",
         [] (InternalParameter& p) { setupDecibels (p, 0.5, 0.0, 2.0); },
         {"Value: -6.021 dB", "Default: 0 ", "Range: -100 to 6.0206"}},
    };

    // Plain numbers in the framework's own form: 50, 0.0625, 6.0206 (20 log10 2).
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InternalParameter p;
        c.setup (p);
        PopupEditComponent editor (p);
        // Joining the rows compares their number, order and wording at once, and a failure prints
        // them all.
        EXPECT_EQ (editor.getRowTexts().joinIntoString (" | ").toStdString(),
                   c.rows.joinIntoString (" | ").toStdString());
    }
}

TEST_F (PopupEditComponentTest, PaintDrawsTheRowsOnTheDarkGround)
{
    InternalParameter p;
    setupPercent (p, 0.25);
    PopupEditComponent editor (p);
    editor.setSize (125, 60);

    const auto image = paintAlone (editor);
    // Only the editor's own paint method runs, so the field and the button are not in the image.
    // This pixel lies below the three text rows, which end at y = 36.
    EXPECT_EQ (image.getPixelAt (1, 58), juce::Colour (0xff242525));

    // Each of the three rows holds white text; below them the ground is bare.
    for (int row = 0; row < 3; ++row)
    {
        bool white = false;
        // Each row is 12 pixels high, so row 2 covers y = 24 to 35. The scan stops at the first
        // bright pixel.
        for (int y = row * 12; y < row * 12 + 12 && !white; ++y)
            for (int x = 0; x < 125 && !white; ++x)
                white = image.getPixelAt (x, y).getBrightness() > 0.9f;
        EXPECT_TRUE (white) << "row " << row;
    }
}

TEST_F (PopupEditComponentTest, OkAppliesEvenOutsideACallOutBoxAndOtherButtonsAreIgnored)
{
    InternalParameter p;
    setupPercent (p, 0.25);
    PopupEditComponent editor (p);

    editor.getValueField().setText ("80", false);
    juce::TextButton other ("other");
    // The field already holds 80, so an editor that acted on any button would change the value
    // here.
    editor.buttonClicked (&other);
    EXPECT_EQ (p.getValue(), 0.25);

    // The editor has no parent here, so applying the value must not depend on a surrounding box
    // that could be closed.
    editor.buttonClicked (&editor.getOkButton());
    EXPECT_NEAR (p.getValue(), 0.8, 1e-12);
}

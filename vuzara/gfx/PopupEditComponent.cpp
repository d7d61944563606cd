/*
 * Lets the user type a new value for a parameter, inside a menu or a call-out box, below three
 * rows that show its value, default and range. Values reach the screen in decibels or on the
 * parameter's display range, and applyTypedText maps the typed number back the opposite way.
 * Return and the OK button share one path that applies the text and repaints. The rows are built
 * again at each paint, so they show the parameter's present state.
 */
#include "vuzara/gfx/PopupEditComponent.h"

#include "vuzara/params/InternalParameter.h"

#include <cmath>
#include <limits>

namespace vuzara::gfx
{
namespace
{
constexpr int rowHeight = 12;
// The three text rows end exactly here, 3 * 12 = 36. The field then reaches down to 54, within the
// ideal height of 72.
constexpr int fieldTop = 36;
constexpr int fieldHeight = 18;
constexpr int buttonWidth = 32;

// The decibel rule of the parameter's own getValueInDecibels, for any value: never below -100.
double decibelsOf (double v)
{
    if (v > 0.0)
    {
        // A value of 0.5 gives about -6.02 dB, and 0.00001 lies at the -100 dB floor. Zero,
        // negative values and NaN fail the test above and get the floor without a logarithm.
        const auto db = 20.0 * std::log10 (v);
        if (db > -100.0)
            return db;
    }
    return -100.0;
}

// The text of the value truncated toward zero; none for a value that no int can hold (a
// display range of an empty parameter range makes the default not a number).
juce::String textForTruncated (const InternalParameter& p, double v)
{
    // The test is negated so that a NaN, for which every comparison is false, also returns here;
    // converting it to int would be undefined.
    if (!(std::abs (v) < (double)std::numeric_limits<int>::max()))
        return {};
    return p.getTextForValue ((int)v);
}
} // namespace

juce::String PopupEditComponent::getRejectedCharacters()
{
    // The pointer type makes juce::String decode the bytes as UTF-8; its plain character-pointer
    // constructor expects ASCII.
    return juce::String (juce::CharPointer_UTF8 (rejectedCharactersUtf8));
}

// Keeps the parameter's address, so the parameter must outlive this component.
PopupEditComponent::PopupEditComponent (InternalParameter& parameterToEdit)
    : juce::PopupMenu::CustomComponent (true)
    , parameter (&parameterToEdit)
{
    valueField.setReadOnly (false);
    valueField.setCaretVisible (true);
    valueField.setText (juce::String (toDisplayUnits (parameter->getValue()), 3), true);
    valueField.setWantsKeyboardFocus (true);
    addAndMakeVisible (valueField);

    valueField.setColour (juce::TextEditor::textColourId, juce::Colour (0xfffafafa));
    valueField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    valueField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff900909));
    valueField.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.5f));
    valueField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xf6730004));
    valueField.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff900000));

    auto font = valueField.getFont();
    font.setHeight (14.0f);
    valueField.applyFontToAllText (font);

    // Registered after the opening text is set, so that text is not handled as a user's edit.
    valueField.addListener (this);

    okButton = std::make_unique<juce::TextButton> ("OK", "Sets the new value.");
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

// The button goes first, then the field: the members' reverse order.
PopupEditComponent::~PopupEditComponent() = default;

double PopupEditComponent::toDisplayUnits (double v) const
{
    if (parameter->isDecibelDisplay())
        return decibelsOf (v);

    const auto display = parameter->getDisplayRange();
    const auto minimum = parameter->getMinimum();
    const auto maximum = parameter->getMaximum();
    // The value's linear position carried over to the display range: 0.25 on a range of 0 to 1
    // shows as 2.5 on a display range of 0 to 10.
    return (v - minimum) / (maximum - minimum) * (display.getEnd() - display.getStart()) + display.getStart();
}

juce::StringArray PopupEditComponent::getRowTexts() const
{
    double value, defaultValue, start, end;

    if (parameter->isDecibelDisplay())
    {
        value = decibelsOf (parameter->getValue());
        defaultValue = decibelsOf (parameter->getDefaultValue());
        // A parameter range of 0 to 1 is shown as -100 to 0.
        start = decibelsOf (parameter->getMinimum());
        end = decibelsOf (parameter->getMaximum());
    }
    else
    {
        const auto display = parameter->getDisplayRange();
        value = toDisplayUnits (parameter->getValue());
        // The default's skewed position on the display range, unlike the value's linear one.
        defaultValue =
            parameter->getDefaultNormalized() * (display.getEnd() - display.getStart()) + display.getStart();
        start = display.getStart();
        end = display.getEnd();
    }

    return {"Value: " + juce::String (value, 3) + " " + parameter->getCurrentText(),
            "Default: " + juce::String (defaultValue) + " " + textForTruncated (*parameter, defaultValue),
            "Range: " + juce::String (start) + " to " + juce::String (end)};
}

void PopupEditComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242525));
    g.setFont (getLookAndFeel().getPopupMenuFont().boldened().withHeight ((float)rowHeight));
    g.setColour (juce::Colours::white);

    const auto rows = getRowTexts();
    for (int i = 0; i < rows.size(); ++i)
        g.drawFittedText (rows[i], 0, i * rowHeight, getWidth(), rowHeight, juce::Justification::centred, 1);
}

void PopupEditComponent::resized()
{
    // At a width of 200 the field takes 0 to 167 and the button starts at 168, which leaves a gap
    // of one pixel.
    valueField.setBounds (0, fieldTop, getWidth() - buttonWidth - 1, fieldHeight);
    valueField.setWantsKeyboardFocus (true);

    if (okButton != nullptr)
        okButton->setBounds (getWidth() - buttonWidth, fieldTop, buttonWidth, fieldHeight);
}

void PopupEditComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 200;
    idealHeight = 72;
}

void PopupEditComponent::textEditorTextChanged (juce::TextEditor&)
{
    // setText changes (and notifies again) only when something was removed.
    valueField.setText (valueField.getText().removeCharacters (getRejectedCharacters()), true);
}

void PopupEditComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The value is applied before the repaint, so the rows show the new value if the editor stays
    // open.
    applyTypedText();
    repaint();

    if (hostMenu != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PopupEditComponent::applyTypedText()
{
    // Only an empty field leaves the parameter alone. Text without a number goes on as 0, which
    // for a decibel parameter means a value of 1.
    auto text = valueField.getText();
    if (text.isEmpty())
        return;

    // Filtered here as well, so that the result does not depend on textEditorTextChanged having
    // run first.
    text = text.removeCharacters (getRejectedCharacters());

    // A decimal comma reads as a point; only the first one.
    const auto comma = text.indexOfChar (',');
    // So "1,5" reads as 1.5, and "1,234,5" becomes "1.234,5" and reads as 1.234.
    if (comma >= 0)
        text = text.replaceSection (comma, 1, ".");

    // The leading number; text without one reads as 0.
    auto x = text.getDoubleValue();

    if (parameter->isDecibelDisplay())
    {
        // The inverse of decibelsOf: -6 gives about 0.501. At -100 or below the value is exactly
        // 0, matching the floor that stands for silence on the way out.
        parameter->setValue (x > -100.0 ? std::pow (10.0, x * 0.05) : 0.0);
        return;
    }

    const auto display = parameter->getDisplayRange();
    const auto start = display.getStart();
    const auto end = display.getEnd();
    const auto minimum = parameter->getMinimum();
    const auto maximum = parameter->getMaximum();

    // An empty display range or parameter range maps nothing: there is no value to divide by.
    if (end == start || maximum == minimum)
        return;

    // These two limits keep x inside the display range as long as start is below end.
    x = juce::jmax (x, start);
    x = juce::jmin (x, end);
    // On a display range of 0 to 10, a typed 2.5 gives t = 0.25, which a parameter range of -12 to
    // 12 turns into -6. A typed 12 is first cut to 10 and gives the maximum.
    const auto t = (x - start) / (end - start);
    parameter->setValue (minimum + (maximum - minimum) * t);
}

void PopupEditComponent::buttonClicked (juce::Button* button)
{
    if (button != okButton.get())
        return;

    textEditorReturnKeyPressed (valueField);

    // Null when the editor does not sit in a call-out box. Only the button closes such a box; the
    // Return key applies the value and leaves it open.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace vuzara::gfx

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vuzara
{
class InternalParameter;

namespace gfx
{
// The value editor: three rows (value, default, range) above a one-line field and an "OK"
// button. Return in the field applies the typed value and keeps the editor open; "OK" applies it
// and closes the call-out box that holds the editor. Values are typed and shown in decibels for a
// parameter flagged for it, otherwise in the parameter's display range. It can also stand as an
// item of a pop-up menu.
class PopupEditComponent : public juce::PopupMenu::CustomComponent,
                           public juce::TextEditor::Listener,
                           public juce::Button::Listener
{
public:
    // The characters that the field removes and the parser ignores: the ASCII letters and
    // +:;!#$%&/()=?`'^¨*@_ (72 characters, 73 bytes of UTF-8). Digits, the point, the comma, the
    // minus sign and the space pass.
    static constexpr const char rejectedCharactersUtf8[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+:;!#$%&/()=?`'^\xc2\xa8*@_";
    static juce::String getRejectedCharacters();

    // The parameter must outlive the component.
    explicit PopupEditComponent (InternalParameter& parameterToEdit);
    ~PopupEditComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    // Both act on the component's own field, whichever field is passed.
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;

    // The three rows that paint draws, top to bottom, for the parameter as it stands now.
    juce::StringArray getRowTexts() const;

    juce::TextEditor& getValueField() { return valueField; }
    juce::TextButton& getOkButton() { return *okButton; }

    // Set by an owner that shows the component as an item of a pop-up menu: Return then also
    // dismisses every open pop-up menu. Left empty in a call-out box.
    juce::PopupMenu* hostMenu = nullptr;

private:
    double toDisplayUnits (double v) const;
    void applyTypedText();

    InternalParameter* parameter;
    juce::TextEditor valueField;
    std::unique_ptr<juce::TextButton> okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupEditComponent)
};
} // namespace gfx
} // namespace vuzara

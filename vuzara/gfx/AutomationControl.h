#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vuzara
{
class AutomatableParameter;
class InternalParameter;

namespace gfx
{
// What a control's right-click automation menu works on: the control's parameter, the host
// automation slots the menu offers and the tag that a new connection passes on, with the switch
// that enables the menu. The control owns none of them.
class AutomationControl
{
public:
    // Item ids of the menu. A slot at list position i carries i + 1 ("connect") or -(i + 1)
    // ("Disconnect"); only the first maxOfferedSlots slots are offered, so that no slot id ever
    // reaches disconnectAllId or setValueId.
    static constexpr int maxOfferedSlots = 98;
    static constexpr int disconnectAllId = 99;
    static constexpr int setValueId = 1000;
    static constexpr int notAutomatableId = -999;

    AutomationControl() = default;
    virtual ~AutomationControl() = default;

    // Called last by every control's mouse-down handler. Returns at once unless the menu is
    // enabled and the press holds the right mouse button; otherwise shows the menu modally and
    // carries out the choice before it returns.
    void showAutomationMenu (const juce::MouseEvent& event, juce::Component& control);

    // The menu built afresh from the slots' present states.
    juce::PopupMenu buildAutomationMenu() const;

    // Carries out the menu's result (0: closed without a choice). control is the component at
    // which the value editor points; without one, "Set value" does nothing.
    void applyMenuChoice (int chosenId, juce::Component* control);

    bool menuEnabled = false;
    InternalParameter* parameter = nullptr;
    juce::Array<AutomatableParameter*>* automationSlots = nullptr;
    int* linkTag = nullptr;

private:
    // The number of slots the menu offers and its walk covers.
    int getNumOfferedSlots() const;

    JUCE_DECLARE_NON_COPYABLE (AutomationControl)
};
} // namespace gfx
} // namespace vuzara

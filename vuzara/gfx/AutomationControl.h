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
    AutomationControl() = default;
    virtual ~AutomationControl() = default;

    // Called last by every control's mouse-down handler. Returns at once unless the menu is
    // enabled and the press holds the right mouse button.
    void showAutomationMenu (const juce::MouseEvent& event, juce::Component& control);

    bool menuEnabled = false;
    InternalParameter* parameter = nullptr;
    juce::Array<AutomatableParameter*>* automationSlots = nullptr;
    int* linkTag = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (AutomationControl)
};
} // namespace gfx
} // namespace vuzara

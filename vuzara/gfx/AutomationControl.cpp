#include "vuzara/gfx/AutomationControl.h"

namespace vuzara::gfx
{
void AutomationControl::showAutomationMenu (const juce::MouseEvent& event, juce::Component& control)
{
    if (!menuEnabled || !event.mods.isRightButtonDown())
        return;

    // The menu of slot connections is not part of this library yet: an enabled right-click
    // shows nothing so far.
    juce::ignoreUnused (control);
}
} // namespace vuzara::gfx

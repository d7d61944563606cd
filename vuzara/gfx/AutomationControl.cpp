#include "vuzara/gfx/AutomationControl.h"

#include "vuzara/gfx/ValueEditor.h"
#include "vuzara/params/AutomatableParameter.h"
#include "vuzara/params/InternalParameter.h"

namespace vuzara::gfx
{
void AutomationControl::showAutomationMenu (const juce::MouseEvent& event, juce::Component& control)
{
    if (!menuEnabled || !event.mods.isRightButtonDown())
        return;

    // The menu's modal loop runs here; the control may not survive it (a host closing the window
    // from a message it dispatches), and then the choice is dropped.
    juce::Component::SafePointer<juce::Component> safeControl (&control);
    const auto chosenId = buildAutomationMenu().show();

    if (safeControl != nullptr)
        applyMenuChoice (chosenId, safeControl.getComponent());
}

int AutomationControl::getNumOfferedSlots() const
{
    return automationSlots == nullptr ? 0 : juce::jmin (automationSlots->size(), maxOfferedSlots);
}

juce::PopupMenu AutomationControl::buildAutomationMenu() const
{
    juce::PopupMenu automation;
    automation.addSectionHeader ("Connect to:");

    for (int i = 0; i < getNumOfferedSlots(); ++i)
    {
        const auto* slot = automationSlots->getUnchecked (i);

        if (slot->isLinked())
        {
            juce::PopupMenu slotMenu;
            slotMenu.addItem (-(i + 1), "Disconnect", true, false);
            automation.addSubMenu (slot->getSlotTitle(), slotMenu);
        }
        else
        {
            automation.addItem (i + 1, slot->getSlotTitle(), true, false);
        }
    }

    automation.addSeparator();
    juce::PopupMenu disconnectAll;
    disconnectAll.addItem (disconnectAllId, "Confirm", true, false);
    automation.addSubMenu ("Disconnect all", disconnectAll);

    juce::PopupMenu menu;
    // A control without a parameter gets an empty header.
    menu.addSectionHeader (parameter != nullptr ? parameter->getName() : juce::String());
    menu.addSeparator();

    if (parameter != nullptr)
    {
        menu.addItem (setValueId, "Set value", true, false);

        if (parameter->isAutomatable())
            menu.addSubMenu ("Automation", automation);
        else
            menu.addItem (notAutomatableId, "Control is not automatable", false, false);
    }

    return menu;
}

void AutomationControl::applyMenuChoice (int chosenId, juce::Component* control)
{
    const auto n = getNumOfferedSlots();

    // One walk over the slots: a connection unlinks the parameter's other slots where they stand,
    // those before the chosen one before the link, those after it after the link.
    if (chosenId != 0 && n >= 1 && chosenId >= -n && chosenId <= n && (chosenId < 0 || parameter != nullptr))
    {
        for (int k = 1; k <= n; ++k)
        {
            auto* slot = automationSlots->getUnchecked (k - 1);

            if (chosenId == k)
            {
                if (linkTag != nullptr)
                    slot->link (parameter, *linkTag);
            }
            else if (chosenId > 0)
            {
                if (slot->getLinkedParameter() == parameter)
                    slot->unlink();
            }
            else if (chosenId == -k)
            {
                slot->unlink();
            }
        }
    }

    if (chosenId == disconnectAllId && automationSlots != nullptr)
    {
        for (auto* slot : *automationSlots)
            slot->unlink();
    }
    else if (chosenId == setValueId && control != nullptr && parameter != nullptr)
    {
        showValueEditor (*control, *parameter);
    }
}
} // namespace vuzara::gfx

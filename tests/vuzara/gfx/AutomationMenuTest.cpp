/*
 * Checks which entries an automation control's popup menu offers and what choosing each one does
 * to the host slots. One group of tests flattens the built menu into text lines or ids and
 * compares the whole list. The other starts from a link pattern such as "D--", passes an id
 * straight to applyMenuChoice without showing a menu, then compares the new pattern and the
 * ordered log of host reports. The fixture owns the slots, parameters and control that the tests
 * share, and linkAs must run before a choice whose log is compared from a clean start.
 */
#include "vuzara/gfx/AutomationControl.h"
#include "vuzara/params/AutomatableParameter.h"
#include "vuzara/params/InternalParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using vuzara::AutomatableParameter;
using vuzara::InternalParameter;
using vuzara::gfx::AutomationControl;

namespace
{
using Lines = std::vector<std::string>;

// The menu as lines: "# header", "---" for a separator, "id text" for an item (with "(off)" when
// disabled, "(ticked)" when ticked) and "> title" for a submenu, whose items follow indented.
void describe (const juce::PopupMenu& menu, Lines& lines, const std::string& indent = {})
{
    // The iterator stays on one menu level here; submenus are entered by the recursion below,
    // which is what makes the indent possible.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto text = item.text.toStdString();

        if (item.isSeparator)
            lines.push_back (indent + "---");
        else if (item.isSectionHeader)
            lines.push_back (indent + "# " + text);
        else if (item.subMenu != nullptr)
        {
            lines.push_back (indent + "> " + text);
            // Each level adds two spaces, so the Disconnect item of slot 2, two submenus deep,
            // reads "    -2 Disconnect".
            describe (*item.subMenu, lines, indent + "  ");
        }
        else
            lines.push_back (indent + std::to_string (item.itemID) + " " + text +
                             (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }
}

Lines describe (const juce::PopupMenu& menu)
{
    Lines lines;
    describe (menu, lines);
    return lines;
}

// A control's menu state over host slots that report to a shared log as "host i v". The slots
// are declared before the parameters, which unlink them when they go.
struct MenuFixture : ::testing::Test
{
    // Numbers restart at 1 on each call, so a second call repeats numbers already in use. Menu ids
    // are still expected to run on without repeats, as they follow the position in slotList.
    void makeSlots (int count)
    {
        for (int number = 1; number <= count; ++number)
        {
            auto& slot = *slots.add (std::make_unique<AutomatableParameter> (number));
            slot.setHostNotifier (
                [this] (int index, float value) {
                    hostLog.push_back ("host " + std::to_string (index) + " " +
                                       juce::String (value, 2).toStdString());
                });
            // Only a borrowed pointer: slots keeps ownership, and both arrays hold the same order.
            slotList.add (&slot);
        }
    }

    void SetUp() override
    {
        drive.setup ("ROZ_Drive", "Drive", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
        // 2.5 and 7.5 keep the reports distinct: linking gives 0.25 or 0.75, while a slot being
        // unlinked reports 0.50.
        drive.setValue (2.5);
        level.setup ("ROZ_Output", "Level", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
        level.setValue (7.5);
        makeSlots (3);

        control.menuEnabled = true;
        control.parameter = &drive;
        control.automationSlots = &slotList;
        control.linkTag = &tag;
    }

    // Each slot as one character: D linked to drive, L linked to level, - unlinked.
    std::string links() const
    {
        std::string s;
        for (auto* slot : slotList)
            s += slot->getLinkedParameter() == &drive   ? 'D'
                 : slot->getLinkedParameter() == &level ? 'L'
                                                        : '-';
        return s;
    }

    // Puts slot i into the state named by character i, after freeing all slots so that nothing
    // carries over from an earlier pattern. A pattern may be shorter than slotList, leaving the
    // rest free, but not longer, because the array yields null past its end.
    void linkAs (const std::string& pattern)
    {
        for (auto* slot : slotList)
            slot->unlink();
        // Tag 7 differs from the fixture's own tag, so a later match with that tag shows that the
        // menu choice made the link.
        for (size_t i = 0; i < pattern.size(); ++i)
            if (pattern[i] != '-')
                slotList[(int)i]->link (pattern[i] == 'D' ? &drive : &level, 7);
        // The unlinking and linking above report to the host too; only the reports of the tested
        // choice may remain.
        hostLog.clear();
    }

    juce::OwnedArray<AutomatableParameter> slots;
    juce::Array<AutomatableParameter*> slotList;
    Lines hostLog;
    int tag = 0x91021;
    InternalParameter drive;
    InternalParameter level;
    // Declared last and so destroyed first, while the parameters, slot list and tag it points to
    // still exist.
    AutomationControl control;
};
} // namespace

TEST_F (MenuFixture, MenuItemsFollowTheSlotStates)
{
    const Lines header{"# Drive", "---", "1000 Set value", "> Automation", "  # Connect to:"};
    const Lines footer{"  ---", "  > Disconnect all", "    99 Confirm"};

    auto expect = [&] (const Lines& slotLines)
    {
        Lines all = header;
        all.insert (all.end(), slotLines.begin(), slotLines.end());
        all.insert (all.end(), footer.begin(), footer.end());
        return all;
    };

    // Slot k is linked by id k and freed by id -k: the taken slot 2 turns into a submenu holding
    // -2, while free slots stay plain items.
    linkAs ("-L-");
    EXPECT_EQ (
        describe (control.buildAutomationMenu()),
        expect ({"  1 Parameter 1", "  > Parameter 2 : Level", "    -2 Disconnect", "  3 Parameter 3"}));

    // A slot linked to the control's own parameter is offered the same way.
    linkAs ("D--");
    EXPECT_EQ (
        describe (control.buildAutomationMenu()),
        expect ({"  > Parameter 1 : Drive", "    -1 Disconnect", "  2 Parameter 2", "  3 Parameter 3"}));

    // An empty list still gives the whole Automation submenu, Confirm included, with no lines
    // between header and footer.
    juce::Array<AutomatableParameter*> noSlots;
    control.automationSlots = &noSlots;
    EXPECT_EQ (describe (control.buildAutomationMenu()), expect ({}));
}

TEST_F (MenuFixture, MenuWithoutAutomationOrWithoutParameter)
{
    drive.setAutomatable (false);
    EXPECT_EQ (describe (control.buildAutomationMenu()),
               (Lines{"# Drive", "---", "1000 Set value", "-999 Control is not automatable (off)"}));

    // No parameter: an empty header and nothing to choose.
    control.parameter = nullptr;
    EXPECT_EQ (describe (control.buildAutomationMenu()), (Lines{"# ", "---"}));
}

TEST_F (MenuFixture, OnlyTheFirst98SlotsAreOfferedSoNoSlotReachesTheFixedIds)
{
    makeSlots (97); // 100 in all
    ASSERT_EQ (slotList.size(), 100);

    const auto menu = control.buildAutomationMenu();
    std::vector<int> ids;
    // With true the iterator also enters submenus, giving one flat sequence; separators, headers
    // and submenu titles have id 0 and are left out.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back (it.getItem().itemID);

    std::vector<int> expected{1000};
    for (int id = 1; id <= 98; ++id)
        expected.push_back (id);
    expected.push_back (99);
    EXPECT_EQ (ids, expected);

    // 99 is "Confirm", never slot 99; 98 is the last slot that can be linked.
    control.applyMenuChoice (98, nullptr);
    // Id 98 stands for index 97, as ids start at 1.
    EXPECT_EQ (slotList[97]->getLinkedParameter(), &drive);
    // Confirm also has to free the two slots at indexes 98 and 99, which the menu does not offer.
    control.applyMenuChoice (99, nullptr);
    for (auto* slot : slotList)
        EXPECT_FALSE (slot->isLinked()) << slot->getNumber();
    EXPECT_EQ (hostLog.size(), 101u) << "one link, then every one of the 100 slots reports its unlink";
}

TEST_F (MenuFixture, ChoiceWalk)
{
    struct Case
    {
        const char* what;
        std::string before;
        int chosenId;
        bool withTag;
        std::string after;
        // Compared in order, with indexes one below the menu ids: moving drive from slot 1 to slot
        // 3 must log "host 0 0.50" before "host 2 0.25".
        Lines hostLog;
    };

    // drive 2.5 of 0..10 reports 0.25, level 7.5 reports 0.75.
    const Case cases[] = {
        {"link a free slot", "---", 2, true, "-D-", {"host 1 0.25"}},
        {"slots before the chosen one are unlinked before the link",
         "D--",
         3,
         true,
         "--D",
         {"host 0 0.50", "host 2 0.25"}},
        // The slot's link hands the parameter's former slot back first; the walk then finds the
        // slot after the chosen one free already.
        {"slots after the chosen one are free after the link",
         "--D",
         1,
         true,
         "D--",
         {"host 2 0.50", "host 0 0.25"}},
        {"another parameter's slots stay linked", "L-D", 2, true, "LD-", {"host 2 0.50", "host 1 0.25"}},
        {"without a link tag nothing links, yet a slot before is freed",
         "D--",
         3,
         false,
         "---",
         {"host 0 0.50"}},
        {"without a link tag nothing links, yet a slot after is freed",
         "--D",
         1,
         false,
         "---",
         {"host 2 0.50"}},
        {"Disconnect frees that slot alone", "DL-", -2, true, "D--", {"host 1 0.50"}},
        {"Disconnect of a free slot still reports", "D--", -3, true, "D--", {"host 2 0.50"}},
        {"Confirm frees every slot, whoever holds it",
         "DL-",
         99,
         true,
         "---",
         {"host 0 0.50", "host 1 0.50", "host 2 0.50"}},
        {"closed without a choice", "DL-", 0, true, "DL-", {}},
        {"beyond the last slot", "DL-", 4, true, "DL-", {}},
        {"beyond the last slot, negative", "DL-", -4, true, "DL-", {}},
        {"not automatable", "DL-", -999, true, "DL-", {}},
        {"Set value without a control component", "DL-", 1000, true, "DL-", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every row starts afresh, since all rows share the fixture's slots and log.
        linkAs (c.before);
        control.linkTag = c.withTag ? &tag : nullptr;

        control.applyMenuChoice (c.chosenId, nullptr);

        EXPECT_EQ (links(), c.after);
        EXPECT_EQ (hostLog, c.hostLog);
        // Only rows that really link get here; ids such as 4, 99 or 1000 would index past the
        // three slots.
        if (c.chosenId > 0 && c.chosenId <= 3 && c.withTag)
        {
            auto* chosen = slotList[c.chosenId - 1];
            EXPECT_EQ (chosen->getLinkTag(), tag);
            EXPECT_EQ (drive.getAutomationSlot(), chosen);
            // A parameter holds one slot at a time, so its former slot must have been given up.
            EXPECT_EQ (std::count (c.after.begin(), c.after.end(), 'D'), 1);
        }
    }
}

TEST_F (MenuFixture, SlotChoicesWithoutParameterOrSlotListChangeNothing)
{
    linkAs ("DL-");
    control.parameter = nullptr;
    // Slot 3 is free, so this id would link it if a parameter were set.
    control.applyMenuChoice (3, nullptr);
    control.applyMenuChoice (1000, nullptr);
    EXPECT_EQ (links(), "DL-");

    control.parameter = &drive;
    control.automationSlots = nullptr;
    for (int id : {1, -1, 99})
        control.applyMenuChoice (id, nullptr);
    control.automationSlots = &slotList;
    EXPECT_EQ (links(), "DL-");
    // Even unlinking a free slot reports, so an empty log shows more than the unchanged pattern:
    // no slot was unlinked at all, with either pointer null.
    EXPECT_TRUE (hostLog.empty());
}

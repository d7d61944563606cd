#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace desktoptest
{
// Runs the message loop until the condition holds or the time-out passes; true when it held.
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Runs every message posted so far: a marker posted behind them has been dispatched.
inline bool runPostedMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    return runUntil ([done] { return *done; });
}

template <typename ComponentType>
ComponentType* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<ComponentType*> (desktop.getComponent (i)))
            return c;
    return nullptr;
}

// A window on the virtual display that holds the control under test, brought to the front and
// given the keyboard focus: the framework closes pop-up menus and call-out boxes of a process
// that is not in the foreground. The window is a temporary one, which the window manager leaves
// alone: a frame that it placed later would move the window, and the framework closes a modal
// box whenever a window behind it moves.
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setBounds (100, 100, 240, 160);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        ASSERT_TRUE (runUntil (
            [this]
            {
                window.toFront (true);
                return window.isShowing() && juce::Process::isForegroundProcess();
            }))
            << "the window never reached the foreground";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // A call-out box deletes itself from the message loop once it has left its modal state.
        EXPECT_TRUE (runUntil ([] { return findOnDesktop<juce::CallOutBox>() == nullptr; }));
        window.removeFromDesktop();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
};
} // namespace desktoptest

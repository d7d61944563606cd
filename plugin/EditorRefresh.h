#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// An editor that the processor asks to set its controls from the parameters' current values.
class RefreshableEditor
{
public:
    virtual ~RefreshableEditor() = default;
    virtual void updateControls() = 0;
};

// Carries refresh requests from the audio thread to the message thread. A request only raises
// an atomic flag (no lock, no message post, no call into the editor); a timer on the message
// thread serves any number of requests raised since its last tick with one refresh, which reads
// the current values.
class EditorRefresh : private juce::Timer
{
public:
    explicit EditorRefresh (std::function<void()> refreshOnMessageThread)
        : refresh (std::move (refreshOnMessageThread))
    {
        // Without a message manager (a headless test) there is no thread to refresh on.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimerHz (30);
    }

    ~EditorRefresh() override { stopTimer(); }

    void request() noexcept { pending.store (true, std::memory_order_release); }

    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    void timerCallback() override
    {
        if (pending.exchange (false, std::memory_order_acq_rel) && refresh)
            refresh();
    }

    std::function<void()> refresh;
    std::atomic<bool> pending{false};
};

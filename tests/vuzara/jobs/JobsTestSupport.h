#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

namespace jobstest
{
// Generous for a loaded machine: only a fault makes a wait run out.
constexpr int timeoutMilliseconds = 10000;

// Runs the message loop until done() holds or the time-out passes; returns done ().
template <typename Predicate>
bool runMessageLoopUntil (Predicate done, int timeout = timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeout;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

// A value that a job's closure holds: once no closure holds it any more, every copy of the
// closure has been destroyed.
using Marker = std::shared_ptr<int>;
inline Marker makeMarker()
{
    return std::make_shared<int> (0);
}
inline bool released (const Marker& marker)
{
    return marker.use_count() == 1;
}

// The framework's GUI set-up; the test's thread is the message thread.
class MessageLoopTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace jobstest

#pragma once

#include <juce_core/juce_core.h>

namespace vuzara
{
// A text shown for one whole value of a parameter ("off" for 0, "on" for 1).
struct ValueText
{
    int value = 0;
    juce::String text;
};
} // namespace vuzara

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vuzara
{
class InternalParameter;

namespace gfx
{
// Opens a bubble pointing at the control in which an exact value of the parameter is typed. The
// bubble goes on the desktop, runs modally without blocking the caller and deletes its editor
// when it closes; the parameter must outlive it.
void showValueEditor (juce::Component& control, InternalParameter& parameter);
} // namespace gfx
} // namespace vuzara

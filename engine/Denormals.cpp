/*
 * Delegates the mode switch to JUCE, whose header stays out of engine/Denormals.h.
 */
#include "engine/Denormals.h"

#include <juce_audio_basics/juce_audio_basics.h>

void enableFlushToZero() noexcept
{
    juce::FloatVectorOperations::enableFlushToZeroMode (true);
}

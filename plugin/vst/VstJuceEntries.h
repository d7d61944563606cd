#pragma once

// JUCE's VST wrapper reads the interface's header inside a namespace of its own and gives the
// integers its own types, so its entries of the effect record are defined as taking a
// Vst2::AEffect and, for the dispatcher, 64-bit juce::pointer_sized_int values, where the host's
// header has an AEffect and a VstIntPtr (a long on Linux). A function called through a type
// other than its definition's is undefined behaviour (clang's -fsanitize=function stops on it):
// the layer calls JUCE's entries only through these, which have the host's types outside and call
// JUCE through its own types inside, and the record gives the host only functions of its types.

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

namespace rozVst
{
// Keeps the entries of the record that JUCE's VSTPluginMain just made (the same for every effect).
void keepJuceEntries (const AEffect& effect) noexcept;

VstIntPtr juceDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
void juceProcessReplacing (AEffect* effect, float** inputs, float** outputs, VstInt32 numSamples);
void juceSetParameter (AEffect* effect, VstInt32 index, float value);
float juceGetParameter (AEffect* effect, VstInt32 index);
} // namespace rozVst

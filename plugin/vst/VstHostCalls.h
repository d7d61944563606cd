#pragma once

// What the layer does about the host's calls that JUCE 7's VST 2.4 wrapper does not survive or
// gets wrong: processing while suspended, suspend, resume and rate changes while another thread
// processes, a rate announced while running, missing or shared output buffers, the host's own
// chunk buffer handed back, chunks asked for by several threads at once, set-bypass, values from
// text, out-of-range values and their echoes, and closing with the window open.

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

namespace rozVst
{
// The set-bypass request of the VST 2.4 interface, which FST leaves without a number.
constexpr int setBypassOpcode = 44;

// Takes over the effect that JUCE's VSTPluginMain just made: its process and parameter entries
// go through this layer from now on. False (the effect left as it was) when out of memory.
bool adoptEffect (AEffect& effect);

// The opcodes the layer handles on the way to JUCE's dispatcher (forward): suspend and resume,
// sample rate, block size, chunks, set-bypass, string-to-parameter, the editor's making and
// deleting (under the life-cycle lock, VstLifeCycle.h) and close. Sets `handled` when it did. A
// chunk query comes with the host's pointer (the identity layer answers a null one).
VstIntPtr dispatchHostCall (AEffect* effect, AEffectDispatcherProc forward, int opcode, int index,
                            VstIntPtr value, void* ptr, float opt, bool& handled);
} // namespace rozVst

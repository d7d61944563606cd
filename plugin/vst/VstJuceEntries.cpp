#include "plugin/vst/VstJuceEntries.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The effect record as JUCE's wrapper names it: the same header, read inside namespace Vst2.
namespace Vst2
{
struct _fstEffect;
}

namespace rozVst
{
namespace
{
// The types of JuceVSTWrapper's static entries, as JUCE 7 defines them.
using JuceEffect = Vst2::_fstEffect;
using JuceDispatcher = juce::pointer_sized_int (*) (JuceEffect*, juce::int32, juce::int32,
                                                    juce::pointer_sized_int, void*, float);
using JuceProcess = void (*) (JuceEffect*, float**, float**, juce::int32);
using JuceSetParameter = void (*) (JuceEffect*, juce::int32, float);
using JuceGetParameter = float (*) (JuceEffect*, juce::int32);

std::atomic<JuceDispatcher> dispatcher{nullptr};
std::atomic<JuceProcess> processReplacing{nullptr};
std::atomic<JuceSetParameter> setParameter{nullptr};
std::atomic<JuceGetParameter> getParameter{nullptr};

JuceEffect* asJuce (AEffect* effect)
{
    return reinterpret_cast<JuceEffect*> (effect);
}
} // namespace

void keepJuceEntries (const AEffect& effect) noexcept
{
    // JUCE stored them converted to the record's types; converted back, each is again a pointer
    // of its definition's type.
    dispatcher.store (reinterpret_cast<JuceDispatcher> (effect.dispatcher));
    processReplacing.store (reinterpret_cast<JuceProcess> (effect.processReplacing));
    setParameter.store (reinterpret_cast<JuceSetParameter> (effect.setParameter));
    getParameter.store (reinterpret_cast<JuceGetParameter> (effect.getParameter));
}

VstIntPtr juceDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return (VstIntPtr)dispatcher.load() (asJuce (effect), opcode, index, value, ptr, opt);
}

void juceProcessReplacing (AEffect* effect, float** inputs, float** outputs, VstInt32 numSamples)
{
    processReplacing.load() (asJuce (effect), inputs, outputs, numSamples);
}

void juceSetParameter (AEffect* effect, VstInt32 index, float value)
{
    setParameter.load() (asJuce (effect), index, value);
}

float juceGetParameter (AEffect* effect, VstInt32 index)
{
    return getParameter.load() (asJuce (effect), index);
}
} // namespace rozVst

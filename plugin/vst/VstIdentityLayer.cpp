// The plug-in's VST 2.4 entry point. JUCE's VST wrapper builds the effect; this layer then fixes the
// effect record and answers the identity queries (names, versions, category, capabilities,
// parameter names, speaker arrangements) itself, guards the host calls that JUCE's wrapper does not
// survive (VstHostCalls.h), and passes every other opcode to JUCE unchanged.

#include "plugin/PluginIdentity.h"
#include "plugin/identity/ModuleExport.h"
#include "plugin/vst/VstHostCalls.h"
#include "plugin/vst/VstJuceEntries.h"
#include "plugin/vst/VstLifeCycle.h"

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstring>
#include <type_traits>

// JUCE's own VSTPluginMain, compiled under this name (see plugin/HostLayers.cmake).
extern "C" AEffect* rozJuceVSTPluginMain (audioMasterCallback host);

namespace
{
// Hosts give at most this many bytes for the effect, product and vendor strings.
constexpr size_t maxIdentityStringBytes = 64;
// Hosts give at most this many bytes for a parameter name.
constexpr size_t maxParameterNameBytes = 16;

// Copies text as UTF-8 into a host buffer of `capacity` bytes, the terminating zero included,
// cutting only between whole characters. A null buffer gets nothing.
void copyToHostBuffer (const char* text, void* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;

    size_t length = std::strlen (text);

    if (length > capacity - 1)
    {
        length = capacity - 1;

        // Back up to the first byte of a character (continuation bytes are 10xxxxxx).
        while (length > 0 && (static_cast<unsigned char> (text[length]) & 0xc0) == 0x80)
            --length;
    }

    auto* bytes = static_cast<char*> (destination);
    std::memcpy (bytes, text, length);
    bytes[length] = 0;
}

VstIntPtr answerCanDo (const char* capability)
{
    if (capability == nullptr)
        return 0;

    static constexpr const char* noMidi[] = {"receiveVstEvents",     "receiveVstMidiEvent",
                                             "receiveVstMidiEvents", "sendVstEvents",
                                             "sendVstMidiEvent",     "sendVstMidiEvents"};
    static constexpr const char* supported[] = {"receiveVstTimeInfo", "conformsToWindowRules", "bypass"};

    for (auto* name : noMidi)
        if (std::strcmp (capability, name) == 0)
            return -1;

    for (auto* name : supported)
        if (std::strcmp (capability, name) == 0)
            return 1;

    if (std::strcmp (capability, "openCloseAnyThread") == 0)
        return -1;

    return 0;
}

// A speaker arrangement with room for two speakers (the header declares them as an open array).
struct TwoSpeakerArrangement
{
    alignas (VstSpeakerArrangement) unsigned char storage[sizeof (VstSpeakerArrangement) +
                                                          2 * sizeof (VstSpeakerProperties)];

    explicit TwoSpeakerArrangement (int numChannels)
    {
        std::memset (storage, 0, sizeof (storage));
        auto* arrangement = get();
        arrangement->type = numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        arrangement->numChannels = numChannels;

        for (int i = 0; i < numChannels; ++i)
            arrangement->speakers[i].type = numChannels == 1 ? kSpeakerM : (i == 0 ? kSpeakerL : kSpeakerR);
    }

    VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*> (storage); }
};

// Accepted only when the channel counts are one of the plug-in's configurations; JUCE is then
// handed a plain mono or stereo arrangement of those counts, which it passes to the processor.
VstIntPtr setSpeakerArrangement (AEffect* effect, AEffectDispatcherProc forward, VstIntPtr inputValue,
                                 void* outputPointer, float opt)
{
    const auto* input = reinterpret_cast<const VstSpeakerArrangement*> (inputValue);
    const auto* output = static_cast<const VstSpeakerArrangement*> (outputPointer);

    if (input == nullptr || output == nullptr ||
        !RozIdentity::isSupportedChannelConfiguration (input->numChannels, output->numChannels))
        return 0;

    TwoSpeakerArrangement inputArrangement (input->numChannels);
    TwoSpeakerArrangement outputArrangement (output->numChannels);
    return forward (effect, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (inputArrangement.get()),
                    outputArrangement.get(), opt);
}

// The queries that JUCE answers by writing through the host's pointers without looking at them
// (the speaker arrangement through both the value and the pointer).
bool lacksAnswerPointer (int opcode, VstIntPtr value, const void* ptr)
{
    switch (opcode)
    {
        case effEditGetRect:
        case effGetChunk:
        case effGetInputProperties:
        case effGetOutputProperties:
            return ptr == nullptr;

        case effGetSpeakerArrangement:
            return ptr == nullptr || value == 0;

        default:
            return false;
    }
}

VstIntPtr identityDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* const ptr,
                              float opt)
{
    if (lacksAnswerPointer (opcode, value, ptr))
        return 0;

    const AEffectDispatcherProc forward = &rozVst::juceDispatcher;
    bool handled = false;
    const auto answer = rozVst::dispatchHostCall (effect, forward, opcode, index, value, ptr, opt, handled);

    if (handled)
        return answer;

    switch (opcode)
    {
        case effGetEffectName:
        case effGetProductString:
            copyToHostBuffer (RozIdentity::name, ptr, maxIdentityStringBytes);
            return 1;

        case effGetVendorString:
            copyToHostBuffer (RozIdentity::manufacturer, ptr, maxIdentityStringBytes);
            return 1;

        case effGetVendorVersion:
            return RozIdentity::vstVersion;

        case effGetVstVersion:
            return RozIdentity::vstInterfaceVersion;

        case effGetPlugCategory:
            return RozIdentity::vstCategory;

        case effCanDo:
            return answerCanDo (static_cast<const char*> (ptr));

        case effGetParamName:
        {
            if (ptr == nullptr)
                return 0;

            // JUCE writes up to 33 bytes; the host is owed at most 16.
            char name[64] = {};
            const auto result = forward (effect, opcode, index, value, name, opt);
            name[sizeof (name) - 1] = 0;
            copyToHostBuffer (name, ptr, maxParameterNameBytes);
            return result;
        }

        case effSetSpeakerArrangement:
            return setSpeakerArrangement (effect, forward, value, ptr, opt);

        default:
            return forward (effect, opcode, index, value, ptr, opt);
    }
}

// The host calls it through the record's type, so it has exactly that type.
static_assert (std::is_same_v<decltype (&identityDispatcher), AEffectDispatcherProc>);
static_assert (std::is_same_v<decltype (&rozVst::juceDispatcher), AEffectDispatcherProc>);

void fixEffectRecord (AEffect& effect)
{
    effect.uniqueID = static_cast<VstInt32> (RozIdentity::productCode);
    effect.version = RozIdentity::vstVersion;

    // Editor, replacing processing and chunks; no synthesiser, no double precision, and no
    // promise of silence while the transport stops.
    effect.flags &=
        ~static_cast<VstIntPtr> (effFlagsIsSynth | effFlagsCanDoubleReplacing | effFlagsNoSoundInStop);
    effect.flags |= effFlagsCanReplacing | effFlagsProgramChunks;

    // Not declared, so not offered: JUCE's double path has none of this layer's guards, and with
    // shared outputs and blocks longer than announced it writes past its stand-in channels.
    effect.processDoubleReplacing = nullptr;
}
} // namespace

ROZ_MODULE_EXPORT AEffect* VSTPluginMain (audioMasterCallback host)
{
    // One creation or close at a time, whichever threads the host makes them on (VstLifeCycle.h).
    const auto lifeCycle = rozVst::lockLifeCycle();

    // JUCE catches every failure of the processor's construction and returns no effect.
    auto* effect = rozJuceVSTPluginMain (host);

    if (effect == nullptr)
        return nullptr;

    rozVst::keepJuceEntries (*effect);

    if (!rozVst::adoptEffect (*effect))
    {
        rozVst::juceDispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }

    effect->dispatcher = &identityDispatcher;
    fixEffectRecord (*effect);
    return effect;
}

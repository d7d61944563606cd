/*
 * Loads a plug-in module through the platform's loader, calls its VSTPluginMain with a host
 * callback and drives the resulting effect through its dispatcher. An Effect keeps only the
 * pointer the entry returned, not the Module, so the Module must outlive it. Requests from the
 * plug-in come back through the callback, which answers from one HostState shared by all
 * instances. A failed load or missing entry leaves a null pointer, which callers must check before
 * they dispatch.
 */
#include "VstPlugin.h"

#include <cstring>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vsthost
{
HostState& hostState()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static HostState state;
    return state;
}

// JUCE's wrapper calls the host through its own names for the interface's types (the header read
// inside namespace Vst2), which clang's -fsanitize=function takes for another function type: the
// host's side is left unchecked, as a real host is, so that the check covers the plug-in's calls.
#if defined(__clang__)
#define ROZ_UNCHECKED_FUNCTION_TYPE __attribute__ ((no_sanitize ("function")))
#else
#define ROZ_UNCHECKED_FUNCTION_TYPE
#endif

ROZ_UNCHECKED_FUNCTION_TYPE VstIntPtr hostCallback (AEffect*, int opcode, int index, VstIntPtr, void*,
                                                    float opt)
{
    auto& state = hostState();

    switch (opcode)
    {
        case audioMasterVersion:
            return 2400;
        case audioMasterAutomate:
        {
            // Tested before the lock, so threads running with recording off don't queue on the
            // mutex.
            if (!state.recordAutomation.load())
                return 0;

            const std::lock_guard<std::mutex> lock (state.automationLock);
            state.automation.emplace_back (index, opt);
            return 0;
        }
        case audioMasterGetSampleRate:
            // The answer is an integer, so a fractional rate is cut: 44100.5 would be reported as
            // 44100.
            return VstIntPtr (state.sampleRate);
        case audioMasterGetBlockSize:
            return state.blockSize;
        default:
            return 0;
    }
}

// The platform's module loader: LoadLibrary on Windows, dlopen elsewhere.
#if defined(_WIN32)
Module::Module (const std::string& path, Binding)
{
    handle = reinterpret_cast<void*> (LoadLibraryA (path.c_str()));

    if (handle == nullptr)
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());
}

Module::~Module()
{
    if (handle != nullptr)
        FreeLibrary (static_cast<HMODULE> (handle));
}

void* Module::symbol (const char* name) const
{
    return handle != nullptr ? reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name))
                             : nullptr;
}
#else
Module::Module (const std::string& path, Binding binding)
{
    handle =
        dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | (binding == Binding::moduleFirst ? RTLD_DEEPBIND : 0));

    if (handle == nullptr)
        error = dlerror();
}

Module::~Module()
{
    if (handle != nullptr)
        dlclose (handle);
}

void* Module::symbol (const char* name) const
{
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}
#endif

AEffect* (*Module::getEntry() const) (audioMasterCallback)
{
    // A null symbol stays null through the cast, which is what the Effect constructor tests.
    return reinterpret_cast<AEffect* (*)(audioMasterCallback)> (symbol ("VSTPluginMain"));
}

Effect::Effect (const Module& module)
{
    // The plug-in may call back before this returns, while `effect` is still null; the callback
    // copes because it ignores its AEffect argument.
    if (auto entry = module.getEntry())
        effect = entry (&hostCallback);

    if (effect != nullptr)
        dispatch (effOpen);
}

Effect::~Effect()
{
    if (effect != nullptr)
    {
        // Suspends before closing, even if the effect was never resumed or is already suspended.
        dispatch (effMainsChanged, 0, 0);
        dispatch (effClose);
    }
}

Effect::StringAnswer Effect::queryString (int opcode, int index, size_t capacity) const
{
    constexpr char marker = '\x7f';
    std::vector<char> buffer (capacity, marker);
    StringAnswer answer;
    answer.result = dispatch (opcode, index, 0, buffer.data());

    // Scans back over untouched markers. With capacity 8 and "abc" plus its terminator written, it
    // stops at 4, while the text has 3 characters. A final written byte equal to the marker is not
    // counted.
    size_t written = capacity;
    while (written > 0 && buffer[written - 1] == marker)
        --written;

    answer.bytesWritten = written;
    answer.text.assign (buffer.data(), ::strnlen (buffer.data(), written));
    return answer;
}

VstIntPtr Effect::canDo (const char* capability) const
{
    return dispatch (effCanDo, 0, 0, const_cast<char*> (capability));
}

// FST declares the speakers as an open array: the host sizes the record itself.
struct SpeakerArrangementStorage
{
    explicit SpeakerArrangementStorage (int numChannels)
        : bytes (sizeof (VstSpeakerArrangement) +
                 size_t (numChannels > 0 ? numChannels : 0) * sizeof (VstSpeakerProperties))
    {
        auto* arrangement = get();
        arrangement->type = numChannels == 1   ? kSpeakerArrMono
                            : numChannels == 2 ? kSpeakerArrStereo
                                               : kSpeakerArrUserDefined;
        arrangement->numChannels = numChannels;

        // Channels beyond two alternate left and right: four give L, R, L, R.
        for (int i = 0; i < numChannels; ++i)
            arrangement->speakers[i].type =
                numChannels == 1 ? kSpeakerM : (i % 2 == 0 ? kSpeakerL : kSpeakerR);
    }

    VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*> (bytes.data()); }

    std::vector<unsigned char> bytes;
};

bool Effect::setSpeakers (int numInputs, int numOutputs) const
{
    // Both records are locals, so the pointers passed below are valid only until the dispatch
    // returns.
    SpeakerArrangementStorage input (numInputs), output (numOutputs);
    return dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (input.get()), output.get()) !=
           0;
}

void Effect::startPlaying (double sampleRate, int blockSize) const
{
    // Host state is set first, so a plug-in that asks for rate or block size during the calls
    // below gets the new values.
    hostState().sampleRate = sampleRate;
    hostState().blockSize = blockSize;
    dispatch (effMainsChanged, 0, 0);
    dispatch (effSetSampleRate, 0, 0, nullptr, float (sampleRate));
    dispatch (effSetBlockSize, 0, blockSize);
    dispatch (effMainsChanged, 0, 1);
}

void Effect::stopPlaying() const
{
    dispatch (effMainsChanged, 0, 0);
}
} // namespace vsthost

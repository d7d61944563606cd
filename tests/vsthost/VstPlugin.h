#pragma once

// A minimal VST 2.4 host on the FST headers: loads a plug-in module as a host does (dlopen,
// VSTPluginMain, the dispatcher) and keeps one effect open. No JUCE here on purpose: the plug-in
// is seen only through the binary interface.

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vsthost
{
// What the host answers to the plug-in's callbacks, and what it heard from it.
struct HostState
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    // Every audioMasterAutomate (index, value), from whichever thread it came, while recording.
    std::atomic<bool> recordAutomation{true};
    std::mutex automationLock;
    std::vector<std::pair<int, float>> automation;

    std::vector<std::pair<int, float>> takeAutomation()
    {
        const std::lock_guard<std::mutex> lock (automationLock);
        return std::exchange (automation, {});
    }
};

HostState& hostState();
VstIntPtr hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);

// How dlopen binds the module's references to names that both it and the program know.
enum class Binding
{
    program,     // the program's definitions first: RTLD_NOW | RTLD_LOCAL
    moduleFirst, // the module's own libraries first, as Audacity loads plug-ins: RTLD_DEEPBIND too
};

// The loaded module; unloaded when destroyed. Windows' loader has one way (the binding is ignored).
class Module
{
public:
    explicit Module (const std::string& path, Binding binding = Binding::program);
    ~Module();

    bool isLoaded() const { return handle != nullptr; }
    const std::string& getError() const { return error; }
    void* symbol (const char* name) const;
    // VSTPluginMain, or null when the module has none.
    AEffect* (*getEntry() const) (audioMasterCallback);

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

private:
    void* handle = nullptr;
    std::string error;
};

// One effect instance: opened with effOpen, closed with effClose.
class Effect
{
public:
    explicit Effect (const Module& module);
    ~Effect();

    AEffect* get() const { return effect; }
    AEffect* operator->() const { return effect; }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                        float opt = 0.0f) const
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    // A string query into a buffer of `capacity` bytes pre-filled with a marker: the answer, the
    // text and the number of bytes the plug-in wrote.
    struct StringAnswer
    {
        VstIntPtr result;
        std::string text;
        size_t bytesWritten;
    };
    StringAnswer queryString (int opcode, int index = 0, size_t capacity = 256) const;

    VstIntPtr canDo (const char* capability) const;
    bool setSpeakers (int numInputs, int numOutputs) const;

    // Sample rate, block size and resume, as a host does before playing.
    void startPlaying (double sampleRate, int blockSize) const;
    void stopPlaying() const;

    Effect (const Effect&) = delete;
    Effect& operator= (const Effect&) = delete;

private:
    AEffect* effect = nullptr;
};
} // namespace vsthost

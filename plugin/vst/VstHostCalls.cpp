#include "plugin/vst/VstHostCalls.h"

#include "plugin/vst/VstLifeCycle.h"
#include "plugin/vst/VstProcessorAccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace rozVst
{
namespace
{
enum class Phase
{
    neverResumed, // JUCE resumes itself on the first block, as hosts that never resume expect
    running,
    suspended
};

// What the layer keeps for one effect.
struct Instance
{
    Processor* processor = nullptr;
    AEffectDispatcherProc juceDispatcher = nullptr;
    AEffectProcessProc juceProcessReplacing = nullptr;
    std::atomic<Phase> phase{Phase::neverResumed};
    int announcedBlockSize = 1024; // JUCE's own assumption until the host says
    bool editorMade = false;       // JUCE holds an editor for this effect (under the life-cycle lock)

    // Stand-ins for missing or repeated host buffers, made on resume (never on the audio
    // thread): one silent input, then one buffer per output, scratchLength samples each.
    std::vector<float> scratch;
    int scratchLength = 0;
};

// The instances by effect. Readers (every block, every parameter change) take no lock: nodes are
// only ever added, and a free node is reused, so a reader never meets freed memory.
class Registry
{
public:
    ~Registry()
    {
        for (auto* node = head.load(); node != nullptr;)
            delete std::exchange (node, node->next);
    }

    Instance* find (const AEffect* effect) const noexcept
    {
        for (auto* node = head.load (std::memory_order_acquire); node != nullptr; node = node->next)
            if (node->effect.load (std::memory_order_acquire) == effect)
                return node->instance.load (std::memory_order_acquire);

        return nullptr;
    }

    void add (const AEffect* effect, Instance* instance)
    {
        const std::lock_guard<std::mutex> lock (writers);

        for (auto* node = head.load(); node != nullptr; node = node->next)
            if (node->effect.load() == nullptr)
            {
                node->instance.store (instance);
                node->effect.store (effect, std::memory_order_release);
                return;
            }

        auto* node = new Node;
        node->instance.store (instance);
        node->effect.store (effect);
        node->next = head.load();
        head.store (node, std::memory_order_release);
    }

    Instance* remove (const AEffect* effect)
    {
        const std::lock_guard<std::mutex> lock (writers);

        for (auto* node = head.load(); node != nullptr; node = node->next)
            if (node->effect.load() == effect)
            {
                node->effect.store (nullptr);
                return node->instance.exchange (nullptr);
            }

        return nullptr;
    }

private:
    struct Node
    {
        std::atomic<const AEffect*> effect{nullptr};
        std::atomic<Instance*> instance{nullptr};
        Node* next = nullptr;
    };

    std::atomic<Node*> head{nullptr};
    std::mutex writers;
};

Registry& registry()
{
    static Registry instances;
    return instances;
}

// Samples per piece when a block must go through the stand-in buffers: any length works, the
// processor's output does not depend on how the host cuts its blocks.
int scratchLengthFor (int announcedBlockSize)
{
    return std::clamp (announcedBlockSize, 512, 8192);
}

void clearOutputs (const AEffect& effect, float** outputs, VstInt32 numSamples)
{
    if (outputs == nullptr)
        return;

    for (int c = 0; c < effect.numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill (outputs[c], outputs[c] + numSamples, 0.0f);
}

void resume (AEffect* effect, Instance& instance, AEffectDispatcherProc forward)
{
    const int length = scratchLengthFor (instance.announcedBlockSize);

    if (length != instance.scratchLength)
    {
        try
        {
            std::vector<float> scratch ((size_t)(effect->numOutputs + 1) * (size_t)length, 0.0f);
            instance.scratch.swap (scratch);
            instance.scratchLength = length;
        }
        catch (const std::bad_alloc&)
        {
            // Blocks that need the stand-ins come out silent until a resume finds the memory.
        }
    }

    forward (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    instance.phase = Phase::running;
}

// JUCE's wrapper copies each output it cannot use in place (missing, or the same buffer as an
// earlier output) into a scratch channel sized from the announced block size, and reads a null
// input. Such a block goes to JUCE with the layer's stand-ins instead, in pieces that fit them.
void processReplacing (AEffect* effect, float** inputs, float** outputs, VstInt32 numSamples)
{
    auto* instance = registry().find (effect);

    if (instance == nullptr || numSamples < 0)
        return;

    const auto phase = instance->phase.load();

    // A host that processes while suspended gets silence: JUCE freed the channel lists.
    if (phase == Phase::suspended || inputs == nullptr || outputs == nullptr)
    {
        clearOutputs (*effect, outputs, numSamples);
        return;
    }

    if (phase == Phase::neverResumed)
        resume (effect, *instance, instance->juceDispatcher);

    constexpr int maxChannels = 8;
    const int numInputs = effect->numInputs;
    const int numOutputs = effect->numOutputs;

    if (numInputs > maxChannels || numOutputs > maxChannels)
    {
        clearOutputs (*effect, outputs, numSamples);
        return;
    }

    bool standInOutput[maxChannels] = {};
    bool needsStandIns = false;

    for (int i = 0; i < numInputs; ++i)
        needsStandIns = needsStandIns || inputs[i] == nullptr;

    for (int c = 0; c < numOutputs; ++c)
    {
        standInOutput[c] =
            outputs[c] == nullptr || std::find (outputs, outputs + c, outputs[c]) != outputs + c;
        needsStandIns = needsStandIns || standInOutput[c];
    }

    if (!needsStandIns)
    {
        instance->juceProcessReplacing (effect, inputs, outputs, numSamples);
        return;
    }

    const int length = instance->scratchLength;

    if (length == 0)
    {
        clearOutputs (*effect, outputs, numSamples);
        return;
    }

    float* const silentInput = instance->scratch.data();
    float* pieceInputs[maxChannels];
    float* pieceOutputs[maxChannels];

    for (VstInt32 start = 0; start < numSamples; start += length)
    {
        const int n = std::min (length, numSamples - start);

        for (int i = 0; i < numInputs; ++i)
            pieceInputs[i] = inputs[i] != nullptr ? inputs[i] + start : silentInput;

        for (int c = 0; c < numOutputs; ++c)
            pieceOutputs[c] =
                standInOutput[c] ? silentInput + (size_t)(c + 1) * (size_t)length : outputs[c] + start;

        instance->juceProcessReplacing (effect, pieceInputs, pieceOutputs, n);

        // A buffer given for several outputs ends up holding the last of them, as with JUCE.
        for (int c = 0; c < numOutputs; ++c)
            if (standInOutput[c] && outputs[c] != nullptr)
                std::copy (pieceOutputs[c], pieceOutputs[c] + n, outputs[c] + start);
    }
}

void setParameter (AEffect* effect, VstInt32 index, float value)
{
    if (auto* instance = registry().find (effect); instance != nullptr && instance->processor != nullptr)
        setParameterFromHost (*instance->processor, index, value);
}
} // namespace

bool adoptEffect (AEffect& effect, AEffectDispatcherProc juceDispatcher)
{
    auto* processor = takeProcessorCreatedOnThisThread();

    try
    {
        auto* instance = new Instance;
        instance->processor = processor;
        instance->juceDispatcher = juceDispatcher;
        instance->juceProcessReplacing = effect.processReplacing;

        try
        {
            registry().add (&effect, instance);
        }
        catch (...)
        {
            delete instance;
            throw;
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    effect.processReplacing = &processReplacing;

    if (processor != nullptr)
        effect.setParameter = &setParameter;

    return true;
}

VstIntPtr dispatchHostCall (AEffect* effect, AEffectDispatcherProc forward, int opcode, int index,
                            VstIntPtr value, void* ptr, float opt, bool& handled)
{
    handled = false;
    auto* instance = registry().find (effect);

    if (instance == nullptr)
        return 0;

    handled = true;

    switch (opcode)
    {
        case effMainsChanged:
            if (value != 0)
            {
                resume (effect, *instance, forward);
                return 0;
            }

            instance->phase = Phase::suspended;
            return forward (effect, opcode, index, value, ptr, opt);

        case effSetBlockSize:
            instance->announcedBlockSize = (int)std::clamp<VstIntPtr> (value, 0, 1 << 24);
            return forward (effect, opcode, index, value, ptr, opt);

        case effSetChunk:
        {
            // JUCE frees the chunk it handed out before it reads the host's data, and the host may
            // be handing that very chunk back: the bytes are copied first.
            if (ptr == nullptr || value <= 0 || value > 0x7fffffff)
                return forward (effect, opcode, index, value, nullptr, opt);

            try
            {
                const auto* bytes = static_cast<const unsigned char*> (ptr);
                std::vector<unsigned char> copy (bytes, bytes + value);
                return forward (effect, opcode, index, value, copy.data(), opt);
            }
            catch (const std::bad_alloc&)
            {
                return 0;
            }
        }

        case setBypassOpcode:
            if (instance->processor != nullptr)
                setBypassFromHost (*instance->processor, value != 0);

            return 1;

        case effString2Parameter:
            // The parameters take no value from text.
            return 0;

        case effEditGetRect:
        case effEditOpen:
        case effEditClose:
        {
            const auto lifeCycle = lockLifeCycle();
            const auto result = forward (effect, opcode, index, value, ptr, opt);
            // JUCE makes the editor on the first rectangle query or on opening, and deletes it on
            // closing and when opening fails.
            const bool made = opcode == effEditGetRect ? instance->editorMade || result != 0
                                                       : opcode == effEditOpen && result != 0;

            if (made != instance->editorMade)
            {
                instance->editorMade = made;
                countEditor (made);
            }

            return result;
        }

        case effClose:
        {
            VstIntPtr result = 0;
            auto close = [&]
            {
                // JUCE's close deletes an open editor's holder, which lets go of the host-driven
                // event loop before its window goes: the wrapper's own message thread starts and
                // repaints the window while this thread destroys it. JUCE's effEditClose holds the
                // loop until the editor is gone.
                if (instance->editorMade)
                {
                    forward (effect, effEditClose, 0, 0, nullptr, 0.0f);
                    instance->editorMade = false;
                    countEditor (false);
                }

                result = forward (effect, opcode, index, value, ptr, opt);
                delete registry().remove (effect);
            };

            closeUnderLifeCycleLock (close);
            return result;
        }

        default:
            handled = false;
            return 0;
    }
}
} // namespace rozVst

#include "plugin/vst/VstHostCalls.h"

#include "plugin/vst/VstJuceEntries.h"
#include "plugin/vst/VstLifeCycle.h"
#include "plugin/vst/VstProcessorAccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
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

// A copy of JUCE's chunk for one host thread: it stays valid until that thread asks again, so
// that two threads saving at once (an autosave beside the user's save) each keep their own.
struct HandedChunk
{
    std::thread::id thread;
    std::vector<unsigned char> bytes;
};

// Beyond this many host threads saving the same effect, the one that asked longest ago loses its
// copy.
constexpr size_t maxHandedChunks = 8;

// What the layer keeps for one effect.
struct Instance
{
    Processor* processor = nullptr;
    std::atomic<Phase> phase{Phase::neverResumed};
    int announcedBlockSize = 1024;        // JUCE's own assumption until the host says
    float announcedSampleRate = 44100.0f; // likewise
    float resumedSampleRate = 0.0f;       // the rate that JUCE last resumed with
    bool editorMade = false;              // JUCE holds an editor for this effect (under the life-cycle lock)

    // The audio thread is inside JUCE's processReplacing; a host thread re-prepares the wrapper
    // (see ProcessingExcluded). Blocks never wait: one that meets a re-preparation is silent.
    std::atomic<bool> processing{false};
    std::atomic<bool> reconfiguring{false};
    std::mutex reconfigurers;

    // Stand-ins for missing or repeated host buffers, made on resume (never on the audio
    // thread): one silent input, then one buffer per output, scratchLength samples each.
    std::vector<float> scratch;
    int scratchLength = 0;

    // One chunk call at a time: JUCE keeps one chunk for the effect and replaces it on every get.
    // Recursive, as a restore tells the host of each changed parameter, and it may ask again.
    std::recursive_mutex chunkLock;
    // The chunks handed out, one per host thread that asked, the latest last.
    std::vector<HandedChunk> handedChunks;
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
    instance.resumedSampleRate = instance.announcedSampleRate;
    instance.phase = Phase::running;
}

// JUCE's wrapper writes only the processor's outputs: after a speaker arrangement of fewer
// outputs than the effect announces, the others would keep whatever the host's buffers held.
// They get the processed signal, as every output does. The outputs are the host's own, all there
// and distinct, or the layer's stand-ins.
void copyFirstOutputToUnprocessed (float* const* outputs, int numOutputs, int numProcessed, int numSamples)
{
    for (int c = std::max (numProcessed, 1); c < numOutputs; ++c)
        std::copy (outputs[0], outputs[0] + numSamples, outputs[c]);
}

// The instance whose processReplacing this thread is inside, and the one it keeps the audio thread
// away from, should the host call the dispatcher again from there (from one of the plug-in's
// callbacks): the thread must not wait for itself.
thread_local const Instance* processingOnThisThread = nullptr;
thread_local const Instance* excludingOnThisThread = nullptr;

// Keeps the audio thread out of JUCE's wrapper while a host thread suspends, resumes or sets the
// rate or block size: JUCE's resume and suspend free and remake the channel lists that its
// processReplacing uses, and its processReplacing resumes by itself when it finds the wrapper
// not processing. Waits for a block in progress to end; later blocks come out silent until the
// wrapper is whole again. Allocation and the wrapper's work stay on the host's thread.
class ProcessingExcluded
{
public:
    explicit ProcessingExcluded (Instance& instance)
        : owner (instance)
        , waits (processingOnThisThread != &instance && excludingOnThisThread != &instance)
    {
        if (!waits)
            return;

        hostThreads = std::unique_lock<std::mutex> (owner.reconfigurers);
        outer = std::exchange (excludingOnThisThread, &instance);
        owner.reconfiguring.store (true);

        // Sequentially consistent on both sides: either this thread sees the block that began,
        // or that block sees the re-preparation and leaves JUCE alone.
        while (owner.processing.load())
            std::this_thread::yield();
    }

    ~ProcessingExcluded()
    {
        if (!waits)
            return;

        owner.reconfiguring.store (false);
        excludingOnThisThread = outer;
    }

    ProcessingExcluded (const ProcessingExcluded&) = delete;
    ProcessingExcluded& operator= (const ProcessingExcluded&) = delete;

private:
    Instance& owner;
    const bool waits;
    const Instance* outer = nullptr;
    std::unique_lock<std::mutex> hostThreads;
};

// A rate announced while running: JUCE would only store it for the next resume, so the wrapper
// is suspended and resumed with it at once, as a host that suspends, sets the rate and resumes.
VstIntPtr setSampleRate (AEffect* effect, Instance& instance, AEffectDispatcherProc forward, float rate)
{
    const ProcessingExcluded excluded (instance);
    instance.announcedSampleRate = rate;
    const auto result = forward (effect, effSetSampleRate, 0, 0, nullptr, rate);

    if (instance.phase.load() == Phase::running && rate != instance.resumedSampleRate)
    {
        forward (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        resume (effect, instance, forward);
    }

    return result;
}

// JUCE's wrapper copies each output it cannot use in place (missing, or the same buffer as an
// earlier output) into a scratch channel sized from the announced block size, and reads a null
// input. Such a block goes to JUCE with the layer's stand-ins instead, in pieces that fit them.
void processThroughJuce (AEffect* effect, Instance* instance, float** inputs, float** outputs,
                         VstInt32 numSamples)
{
    const auto phase = instance->phase.load();

    // A host that processes while suspended gets silence: JUCE freed the channel lists.
    if (phase == Phase::suspended || inputs == nullptr || outputs == nullptr)
    {
        clearOutputs (*effect, outputs, numSamples);
        return;
    }

    if (phase == Phase::neverResumed)
        resume (effect, *instance, &juceDispatcher);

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

    const int numProcessed =
        instance->processor != nullptr ? numProcessedOutputs (*instance->processor) : numOutputs;

    if (!needsStandIns)
    {
        juceProcessReplacing (effect, inputs, outputs, numSamples);
        copyFirstOutputToUnprocessed (outputs, numOutputs, numProcessed, numSamples);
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

        juceProcessReplacing (effect, pieceInputs, pieceOutputs, n);
        copyFirstOutputToUnprocessed (pieceOutputs, numOutputs, numProcessed, n);

        // A buffer given for several outputs ends up holding the last of them, as with JUCE.
        for (int c = 0; c < numOutputs; ++c)
            if (standInOutput[c] && outputs[c] != nullptr)
                std::copy (pieceOutputs[c], pieceOutputs[c] + n, outputs[c] + start);
    }
}

void processReplacing (AEffect* effect, float** inputs, float** outputs, VstInt32 numSamples)
{
    auto* instance = registry().find (effect);

    if (instance == nullptr || numSamples < 0)
        return;

    instance->processing.store (true);

    if (instance->reconfiguring.load())
    {
        // A host thread is re-preparing the wrapper: this block comes out silent.
        instance->processing.store (false);
        clearOutputs (*effect, outputs, numSamples);
        return;
    }

    const auto* outer = std::exchange (processingOnThisThread, instance);
    processThroughJuce (effect, instance, inputs, outputs, numSamples);
    processingOnThisThread = outer;
    instance->processing.store (false);
}

// The chunk slot of the calling thread, moved to the end of the list (made when it had none).
HandedChunk& handedChunkOfThisThread (Instance& instance)
{
    auto& chunks = instance.handedChunks;
    const auto thread = std::this_thread::get_id();
    auto mine = std::find_if (chunks.begin(), chunks.end(),
                              [thread] (const HandedChunk& chunk) { return chunk.thread == thread; });

    if (mine != chunks.end())
        std::rotate (mine, mine + 1, chunks.end());
    else
    {
        if (chunks.size() >= maxHandedChunks)
            chunks.erase (chunks.begin());

        chunks.push_back ({thread, {}});
    }

    return chunks.back();
}

// JUCE's chunk, copied for the calling thread. `ptr` is the host's void** (never null here).
VstIntPtr getChunk (AEffect* effect, Instance& instance, AEffectDispatcherProc forward, int index, void* ptr,
                    float opt)
{
    const std::lock_guard<std::recursive_mutex> lock (instance.chunkLock);
    void* juceChunk = nullptr;
    const auto size = forward (effect, effGetChunk, index, 0, &juceChunk, opt);

    if (juceChunk == nullptr || size <= 0)
        return size;

    auto* answer = static_cast<void**> (ptr);

    try
    {
        const auto* bytes = static_cast<const unsigned char*> (juceChunk);
        std::vector<unsigned char> copy (bytes, bytes + size);
        auto& mine = handedChunkOfThisThread (instance);
        mine.bytes.swap (copy); // this thread's previous chunk goes now
        *answer = mine.bytes.data();
    }
    catch (const std::bad_alloc&)
    {
        *answer = juceChunk; // JUCE's own, as without this layer
    }

    return size;
}

void setParameter (AEffect* effect, VstInt32 index, float value)
{
    if (auto* instance = registry().find (effect); instance != nullptr && instance->processor != nullptr)
        setParameterFromHost (*instance->processor, index, value);
}
} // namespace

bool adoptEffect (AEffect& effect)
{
    auto* processor = takeProcessorCreatedOnThisThread();

    try
    {
        auto* instance = new Instance;
        instance->processor = processor;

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
    effect.setParameter = processor != nullptr ? &setParameter : &juceSetParameter;
    effect.getParameter = &juceGetParameter;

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
        {
            const ProcessingExcluded excluded (*instance);

            if (value != 0)
            {
                resume (effect, *instance, forward);
                return 0;
            }

            instance->phase = Phase::suspended;
            return forward (effect, opcode, index, value, ptr, opt);
        }

        case effSetSampleRate:
            return setSampleRate (effect, *instance, forward, opt);

        case effSetBlockSize:
        {
            // Stored for the next resume, as JUCE does; the stand-ins serve any block length.
            const ProcessingExcluded excluded (*instance);
            instance->announcedBlockSize = (int)std::clamp<VstIntPtr> (value, 0, 1 << 24);
            return forward (effect, opcode, index, value, ptr, opt);
        }

        case effGetChunk:
            return getChunk (effect, *instance, forward, index, ptr, opt);

        case effSetChunk:
        {
            const std::lock_guard<std::recursive_mutex> lock (instance->chunkLock);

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

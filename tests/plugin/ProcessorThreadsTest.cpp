#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace rozTest;

namespace
{
// Stands in for the product's editor: counts the refreshes and on which thread they ran.
class StandInEditor : public juce::AudioProcessorEditor, public RefreshableEditor
{
public:
    explicit StandInEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
    }

    void updateControls() override
    {
        ++refreshes;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    int refreshes = 0;
    bool onMessageThread = true;
};

class ProcessorWithStandInEditor : public RozAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new StandInEditor (*this); }
};

// Runs the message loop until the condition holds or two seconds have passed.
template <typename Condition>
bool dispatchUntil (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    while (!condition() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}
} // namespace

TEST (ProcessorThreads, EditorRefreshReachesTheOpenEditorOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    ProcessorWithStandInEditor processor;
    processor.setPlayConfigDetails (1, 2, 44100.0, 64);

    auto* editor = dynamic_cast<StandInEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    setFromHost (processor, ParameterIndex::drive, 0.3f);
    runMono (processor, noise (64, 1));

    // The audio thread only raised the request.
    EXPECT_TRUE (processor.isEditorRefreshPending());
    EXPECT_EQ (editor->refreshes, 0);

    EXPECT_TRUE (dispatchUntil ([&] { return editor->refreshes > 0; }));
    EXPECT_TRUE (editor->onMessageThread);
    EXPECT_FALSE (processor.isEditorRefreshPending());

    // With the editor closed, a request is served by nobody, harmlessly.
    delete editor;
    ASSERT_EQ (processor.getActiveEditor(), nullptr);
    setFromHost (processor, ParameterIndex::drive, 0.6f);
    runMono (processor, noise (64, 2));
    EXPECT_TRUE (dispatchUntil ([&] { return !processor.isEditorRefreshPending(); }));
}

TEST (ProcessorThreads, HostAutomationFromSeveralThreadsWhileBlocksRun)
{
    auto processor = makeProcessor (1, 2, 48000.0);
    constexpr int numHosts = 3;
    constexpr int changesPerHost = 1500;
    std::atomic<int> hostsDone{0};
    std::vector<std::thread> hosts;

    for (unsigned t = 0; t < numHosts; ++t)
        hosts.emplace_back (
            [&, t]
            {
                std::mt19937 random (t);
                std::uniform_real_distribution<float> unit (0.0f, 1.0f);
                auto& slots = processor->getParameters();

                for (int n = 0; n < changesPerHost; ++n)
                {
                    const int i = n % 9;

                    // Bypass and Quality stay off most of the time so that audio keeps flowing.
                    const float v = unit (random);
                    slots[i]->setValue (i >= ParameterIndex::bypass ? (v > 0.9f ? 1.0f : 0.0f) : v);
                    slots[i]->getValue();

                    if (n % 16 == 0)
                        std::this_thread::yield();
                }

                ++hostsDone;
            });

    // The test thread is the audio thread.
    for (int block = 0; hostsDone.load() < numHosts || block < 20; ++block)
    {
        const auto out = runMono (*processor, noise (256, (unsigned)block));

        for (int j = 0; j < 256; ++j)
            ASSERT_TRUE (std::isfinite (out.getSample (1, j)));
    }

    for (auto& t : hosts)
        t.join();

    // One more block applies the latest value of every parameter; a Quality change among them
    // queues the circuits' re-preparation, which the block after it runs.
    runMono (*processor, noise (256, 999));
    runMono (*processor, noise (256, 1000));
    EXPECT_EQ (processor->getNumQueuedTasks(), 0u);
    EXPECT_EQ (processor->getInputGain(),
               processor->getInternalParameter (ParameterIndex::input)->getValue());

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        const auto& change = parameterTable[(size_t)index].change;

        if (change.action != ParameterAction::circuitControl)
            continue;

        for (int k = 0; k < 2; ++k)
        {
            // The record's value is the parameter's / 10 through the record's own taper.
            const auto& record = processor->getCircuit (k).controls[change.controlRecord];
            auto expected = record;
            expected.setValue (processor->getInternalParameter (index)->getValue() / 10.0);
            EXPECT_EQ (record.value, expected.value) << index;
        }
    }
}

TEST (ProcessorThreads, AutomationWithoutPauseKeepsTheQueueBoundedAndTheBlocksGoing)
{
    auto processor = makeProcessor (1, 2, 48000.0);
    constexpr int blocksToReach = 200;
    std::atomic<int> blocksDone{0};
    std::atomic<bool> flooding{true};
    int blocksDoneWhenTheFloodEnded = -1;

    // Quality and Drive in turn, the costliest changes to apply. The flood ends by itself: when
    // the audio thread has got through its blocks, or after so many changes that an audio thread
    // held inside one block could not have.
    std::thread host (
        [&]
        {
            auto& slots = processor->getParameters();

            for (long n = 0; n < 2000000 && blocksDone.load() < blocksToReach; ++n)
                slots[n % 2 == 0 ? ParameterIndex::quality : ParameterIndex::drive]->setValue (
                    (n / 2) % 2 == 0 ? 0.0f : 1.0f);

            blocksDoneWhenTheFloodEnded = blocksDone.load();
            flooding = false;
        });

    size_t mostQueued = 0;
    const auto input = noise (64, 1);

    while (flooding.load())
    {
        runMono (*processor, input);
        mostQueued = std::max (mostQueued, processor->getNumQueuedTasks());
        ++blocksDone;
    }

    host.join();
    EXPECT_GE (blocksDoneWhenTheFloodEnded, blocksToReach);
    // One apply task per parameter at most and the circuits' preparations, give or take what
    // the queue's approximate count misses while both sides work: a handful, not the millions
    // of changes.
    EXPECT_LE (mostQueued, 16u);

    // The latest values apply at the next block.
    runMono (*processor, input);
    EXPECT_EQ (processor->getCircuit (0).controls[CircuitChannel::driveControl].value,
               processor->getInternalParameter (ParameterIndex::drive)->getValue() / 10.0);
    EXPECT_EQ (processor->getOversamplingFactor(),
               processor->getInternalParameter (ParameterIndex::quality)->getValue() >= 0.5 ? 4.0 : 2.0);
}

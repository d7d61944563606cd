// Hosts that scan or load plug-ins on worker threads create and close instances on several threads
// at once. Every instance must come up, play exactly what an instance made alone plays, and go,
// whatever the others do meanwhile; ThreadSanitizer builds check the framework's shared state.

#include "HostSignal.h"
#include "VstPlugin.h"
#include "VstTestArguments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockLength = 256;
constexpr int numBlocks = 4;

// Makes an instance, plays the host's programme through it from the start, and closes it. Empty
// when no instance came.
std::vector<float> playOneInstance (const vsthost::Module& module,
                                    const std::vector<std::vector<float>>& input)
{
    vsthost::Effect effect (module); // VSTPluginMain and effOpen; suspend and effClose at the end
    if (effect.get() == nullptr)
        return {};

    effect.dispatch (effSetSampleRate, 0, 0, nullptr, float (sampleRate));
    effect.dispatch (effSetBlockSize, 0, blockLength);
    effect.dispatch (effMainsChanged, 0, 1);

    std::vector<float> output;
    std::vector<float> out0 (blockLength), out1 (blockLength);

    for (int block = 0; block < numBlocks; ++block)
    {
        std::vector<float> in0 (input[0].begin() + block * blockLength,
                                input[0].begin() + (block + 1) * blockLength);
        std::vector<float> in1 (input[1].begin() + block * blockLength,
                                input[1].begin() + (block + 1) * blockLength);
        float* inputs[] = {in0.data(), in1.data()};
        float* outputs[] = {out0.data(), out1.data()};
        effect->processReplacing (effect.get(), inputs, outputs, blockLength);
        output.insert (output.end(), out0.begin(), out0.end());
        output.insert (output.end(), out1.begin(), out1.end());
    }

    return output;
}
} // namespace

TEST (VstInstanceThreads, EightThreadsCreateProcessAndCloseFiftyInstancesEach)
{
    constexpr int numThreads = 8;
    constexpr int instancesPerThread = 50;
    constexpr int numRuns = 10;

    const auto input = vsthost::makeInput (sampleRate);
    ASSERT_GE (input[0].size(), size_t (numBlocks * blockLength));
    vsthost::hostState().recordAutomation = false;

    for (int run = 0; run < numRuns; ++run)
    {
        SCOPED_TRACE (run);
        vsthost::Module module (vsthost::pluginPath);
        ASSERT_TRUE (module.isLoaded()) << module.getError();

        const auto alone = playOneInstance (module, input);
        ASSERT_FALSE (alone.empty());

        std::atomic<int> missing{0}, different{0};
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (
                [&]
                {
                    for (int i = 0; i < instancesPerThread; ++i)
                    {
                        const auto output = playOneInstance (module, input);

                        if (output.empty())
                            ++missing;
                        else if (output != alone)
                            ++different;
                    }
                });

        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ (missing.load(), 0) << "instances that did not come";
        EXPECT_EQ (different.load(), 0) << "instances that played other samples than one made alone";
    }

    vsthost::hostState().recordAutomation = true;
}

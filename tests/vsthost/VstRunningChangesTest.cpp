// What hosts change while the plug-in runs: a sample rate announced after the resume (Audacity
// does this), and suspend, resume, rate and block size sent from one thread while another
// thread processes.

#include "HostPlayback.h"
#include "VstTestArguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
using vsthost::Channels;

double maxDifference (const Channels& a, const Channels& b)
{
    double largest = 0.0;

    for (size_t c = 0; c < a.size(); ++c)
        for (size_t n = 0; n < a[c].size(); ++n)
            largest = std::max (largest, std::abs ((double)a[c][n] - (double)b[c][n]));

    return largest;
}

void announceRate (const vsthost::Effect& effect, double rate)
{
    vsthost::hostState().sampleRate = rate;
    effect.dispatch (effSetSampleRate, 0, 0, nullptr, (float)rate);
}
} // namespace

// The rate a host announces while running takes effect at once: the blocks after it are those of
// a host that suspended, set the rate and resumed there (with no block before it: a plain 48 kHz
// render).
TEST (VstRunningChanges, ARateAnnouncedWhileRunningTakesEffectAsAfterSuspendAndResume)
{
    vsthost::Module module (vsthost::pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    constexpr int numBlocks = (int)std::size (vsthost::blockLengths);
    const auto input = vsthost::makeInput (48000.0);
    const size_t length = (size_t)vsthost::signalLength();

    for (const int blocksBefore : {0, 3})
    {
        SCOPED_TRACE (::testing::Message() << blocksBefore << " blocks at 44.1 kHz before the change");
        Channels announced (2, std::vector<float> (length)), restarted (announced);

        vsthost::Effect running (module);
        ASSERT_NE (running.get(), nullptr);
        ASSERT_TRUE (running.setSpeakers (2, 2));
        running.startPlaying (44100.0, vsthost::maxBlockLength);
        vsthost::playBlocks (running, input, announced, 0, blocksBefore);
        announceRate (running, 48000.0);
        vsthost::playBlocks (running, input, announced, blocksBefore, numBlocks);

        vsthost::Effect suspended (module);
        ASSERT_NE (suspended.get(), nullptr);
        ASSERT_TRUE (suspended.setSpeakers (2, 2));

        if (blocksBefore > 0)
        {
            suspended.startPlaying (44100.0, vsthost::maxBlockLength);
            vsthost::playBlocks (suspended, input, restarted, 0, blocksBefore);
        }

        suspended.startPlaying (48000.0, vsthost::maxBlockLength);
        vsthost::playBlocks (suspended, input, restarted, blocksBefore, numBlocks);

        EXPECT_EQ (maxDifference (announced, restarted), 0.0);
        EXPECT_GT (maxDifference (restarted, input), 1e-3) << "the plug-in passed its input through";
    }
}

// A host thread suspends, resumes and changes the rate and the block size while the audio thread
// processes without pause: every block is written whole (processed, or silent while the wrapper is
// re-prepared) and nothing is used after JUCE freed it (AddressSanitizer and ThreadSanitizer see
// that).
TEST (VstRunningChanges, ChangesFromAHostThreadLeaveTheAudioThreadsBlocksWhole)
{
    // Short blocks, so that many of the host thread's changes meet a block in progress.
    constexpr int blockLength = 64;
    vsthost::Module module (vsthost::pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    vsthost::Effect effect (module);
    ASSERT_NE (effect.get(), nullptr);
    ASSERT_TRUE (effect.setSpeakers (2, 2));
    effect.startPlaying (44100.0, blockLength);

    std::atomic<bool> hostDone{false};
    std::atomic<int> blocks{0};
    bool everyBlockWritten = true;

    std::thread audio (
        [&]
        {
            const auto input = vsthost::makeInput (44100.0);
            std::vector<float> out0 (blockLength), out1 (blockLength);

            while (!hostDone.load())
            {
                std::vector<float> in0 (input[0].begin(), input[0].begin() + blockLength);
                std::vector<float> in1 (input[1].begin(), input[1].begin() + blockLength);
                std::fill (out0.begin(), out0.end(), 123.0f);
                std::fill (out1.begin(), out1.end(), 123.0f);
                float* inputs[] = {in0.data(), in1.data()};
                float* outputs[] = {out0.data(), out1.data()};
                effect->processReplacing (effect.get(), inputs, outputs, blockLength);

                for (const auto* out : {&out0, &out1})
                    for (float y : *out)
                        everyBlockWritten = everyBlockWritten && std::isfinite (y) && y != 123.0f;

                ++blocks;
            }
        });

    for (int cycle = 0; cycle < 1000; ++cycle)
    {
        // Each change meets the audio thread at some other point of its block.
        while (blocks.load() < cycle)
            std::this_thread::yield();

        effect.dispatch (effSetSampleRate, 0, 0, nullptr, cycle % 2 == 0 ? 48000.0f : 44100.0f);
        effect.dispatch (effMainsChanged, 0, 0);
        effect.dispatch (effSetBlockSize, 0, cycle % 3 == 0 ? 2 * blockLength : blockLength);
        effect.dispatch (effMainsChanged, 0, 1);
    }

    hostDone = true;
    audio.join();
    EXPECT_TRUE (everyBlockWritten);
    EXPECT_GT (blocks.load(), 0);
}

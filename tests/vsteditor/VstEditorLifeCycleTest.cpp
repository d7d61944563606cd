// The plug-in's window through an instance's life as hosts live it: a host that deletes a track
// with the window open closes the effect without closing the editor first, and a host that loads
// or scans plug-ins on worker threads makes and closes instances there while its GUI thread shows
// a window and makes and closes instances of its own. AddressSanitizer builds check that nothing
// of a window is used after a close frees it.

#include "vsthost/VstPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Last: it brings in Xlib, whose macros (None, Bool, Status) clash with the headers above.
#include "EditorHost.h"

using vsteditor::hostCallback;
using vsteditor::HostWindow;
using vsteditor::idle;

namespace
{
void resume (AEffect* effect)
{
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

bool openEditor (AEffect* effect, const HostWindow& host)
{
    ERect* rect = nullptr;
    effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);
    return effect->dispatcher (effect, effEditOpen, 0, 0, reinterpret_cast<void*> (host.window), 0.0f) != 0;
}
} // namespace

TEST (VstEditorLifeCycle, ClosingTheEffectWithItsEditorOpenTakesTheEditorAlong)
{
    vsthost::Module module (ROZ_VST_PLUGIN_PATH);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    const auto entry = module.getEntry();
    ASSERT_NE (entry, nullptr);
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "no X display";

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        AEffect* effect = entry (hostCallback);
        ASSERT_NE (effect, nullptr) << "cycle " << cycle;
        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
        resume (effect);
        ASSERT_TRUE (openEditor (effect, host)) << "cycle " << cycle;
        idle (effect, host, 60);
        ASSERT_EQ (host.children().size(), 1u) << "cycle " << cycle << ": the editor is shown";

        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        XSync (host.display, False);
        host.drainEvents();
        ASSERT_TRUE (host.children().empty()) << "cycle " << cycle << ": the editor's window is gone";
    }
}

// Workers make, play and close instances; the GUI thread keeps a window open and idles it, makes
// and closes an instance of its own each time round, and now and then closes and reopens the
// window. Everything must come and go, and no thread may wait for ever for another.
TEST (VstEditorLifeCycle, TheGuiThreadShowsAWindowAndMakesInstancesWhileWorkersMakeAndCloseTheirs)
{
    constexpr int numWorkers = 4;
    constexpr int instancesPerWorker = 40;

    vsthost::Module module (ROZ_VST_PLUGIN_PATH);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "no X display";
    vsthost::hostState().recordAutomation = false;

    vsthost::Effect shown (module);
    ASSERT_NE (shown.get(), nullptr);
    resume (shown.get());
    ASSERT_TRUE (openEditor (shown.get(), host));
    idle (shown.get(), host, 200);

    std::atomic<int> workersLeft{numWorkers}, missing{0};
    std::vector<std::thread> workers;

    for (int w = 0; w < numWorkers; ++w)
        workers.emplace_back (
            [&]
            {
                std::vector<float> in (256, 0.25f), out0 (256), out1 (256);
                float* inputs[] = {in.data(), in.data()};
                float* outputs[] = {out0.data(), out1.data()};

                for (int i = 0; i < instancesPerWorker; ++i)
                {
                    vsthost::Effect effect (module);

                    if (effect.get() == nullptr)
                    {
                        ++missing;
                        continue;
                    }

                    resume (effect.get());
                    effect->processReplacing (effect.get(), inputs, outputs, 256);
                }

                --workersLeft;
            });

    int round = 0;

    for (; workersLeft.load() > 0; ++round)
    {
        idle (shown.get(), host, 20);

        if (vsthost::Effect another (module); another.get() == nullptr)
            ++missing;

        if (round % 4 == 3)
        {
            shown.dispatch (effEditClose);
            EXPECT_TRUE (openEditor (shown.get(), host)) << "round " << round;
        }
    }

    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (missing.load(), 0) << "instances that did not come";
    EXPECT_GT (round, 0);

    idle (shown.get(), host, 200);
    EXPECT_EQ (host.children().size(), 1u) << "the window is shown";
    shown.dispatch (effEditClose);
    idle (shown.get(), host, 200);
    EXPECT_TRUE (host.children().empty()) << "the editor's window is gone";
    vsthost::hostState().recordAutomation = true;
}

// The plug-in's window through an instance's life as hosts live it: a host that deletes a track
// with the window open closes the effect without closing the editor first. AddressSanitizer builds
// check that nothing of a window is used after a close frees it.

#include <gtest/gtest.h>

#include <dlfcn.h>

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
    void* module = dlopen (ROZ_VST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)> (dlsym (module, "VSTPluginMain"));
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

    EXPECT_EQ (dlclose (module), 0);
}

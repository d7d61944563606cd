// The plug-in's whole life in a host that loads it with RTLD_DEEPBIND, as Audacity does: open,
// a saved state restored, audio, the editor opened into the host's window and closed, close.
// Under that binding the module's references go to its own libraries before the program's, so
// a name the program has copied into itself (the C++ streams, which this program uses) reaches
// the library's original, which nothing constructed. Runs on a virtual display (with-xvfb.sh).
//
// Usage: vst_deep_bind_test <plug-in module> [gtest options] (VstTestMain.cpp)

#include "vsthost/VstPlugin.h"
#include "vsthost/VstTestArguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <vector>

// Last: it brings Xlib's macros.
#include "EditorHost.h"

namespace
{
constexpr int driveIndex = 2;

// The program's std::cerr is a copy of its own, apart from the C++ library's original: the
// condition under which a deeply bound module meets an unconstructed stream.
bool programHasItsOwnCerr()
{
    void* library = dlopen ("libstdc++.so.6", RTLD_NOW | RTLD_NOLOAD);
    const void* original = library != nullptr ? dlsym (library, "_ZSt4cerr") : nullptr;

    if (library != nullptr)
        dlclose (library);

    return original != nullptr && original != static_cast<const void*> (&std::cerr);
}

std::vector<char> getChunk (const vsthost::Effect& effect)
{
    void* data = nullptr;
    const auto size = effect.dispatch (effGetChunk, 0, 0, &data);
    return data == nullptr || size <= 0 ? std::vector<char>()
                                        : std::vector<char> ((char*)data, (char*)data + size);
}
} // namespace

TEST (VstDeepBind, TheWholeLifeOfAnEffectInAHostThatBindsTheModuleFirst)
{
    ASSERT_TRUE (programHasItsOwnCerr()) << "this program cannot make the condition it tests";
    std::cerr << "host: loading " << vsthost::pluginPath << " with RTLD_DEEPBIND\n";

    vsthost::Module module (vsthost::pluginPath, vsthost::Binding::moduleFirst);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    {
        vsthost::Effect effect (module); // VSTPluginMain and effOpen
        ASSERT_NE (effect.get(), nullptr);

        // A project's saved state, restored.
        effect->setParameter (effect.get(), driveIndex, 0.8f);
        auto saved = getChunk (effect);
        ASSERT_FALSE (saved.empty());
        effect->setParameter (effect.get(), driveIndex, 0.2f);
        effect.dispatch (effSetChunk, 0, (VstIntPtr)saved.size(), saved.data());
        EXPECT_NEAR (effect->getParameter (effect.get(), driveIndex), 0.8f, 1e-6f);

        // Audio.
        effect.startPlaying (44100.0, 512);
        std::vector<float> in0 (512), in1 (512), out0 (512, 123.0f), out1 (512, 123.0f);

        for (int n = 0; n < 512; ++n)
            in0[(size_t)n] = in1[(size_t)n] = 0.3f * (float)std::sin (0.0117 * n);

        for (int block = 0; block < 8; ++block)
        {
            float* inputs[] = {in0.data(), in1.data()};
            float* outputs[] = {out0.data(), out1.data()};
            effect->processReplacing (effect.get(), inputs, outputs, 512);
        }

        EXPECT_NE (out0, in0);
        EXPECT_EQ (out1, out0);
        EXPECT_TRUE (std::isfinite (out0[511]));

        // The editor, opened into the host's window and closed.
        vsteditor::HostWindow host;
        ASSERT_NE (host.display, nullptr) << "no X display";
        ERect* rect = nullptr;
        ASSERT_NE (effect.dispatch (effEditGetRect, 0, 0, &rect), 0);
        ASSERT_NE (effect.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 0);
        vsteditor::idle (effect.get(), host, 500);
        EXPECT_EQ (host.children().size(), 1u);

        effect.dispatch (effEditClose);
        vsteditor::idle (effect.get(), host, 200);
        EXPECT_TRUE (host.children().empty());
    } // effMainsChanged off and effClose

    std::cerr << "host: closed\n";
}

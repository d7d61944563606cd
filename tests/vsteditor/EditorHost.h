#pragma once

// The host side of the editor tests: the host's callback, a top-level X11 window that receives the
// editor, and the host's idle loop. Runs on a virtual display (see with-xvfb.sh). Include it after
// every other header: Xlib's macros clash with them.

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

// Last: Xlib defines macros (None, Bool, Status) that would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vsteditor
{
inline VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    switch (opcode)
    {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetSampleRate:
            return 44100;
        case audioMasterGetBlockSize:
            return 512;
        default:
            return 0;
    }
}

// One display connection and one top-level window that receives the editor.
struct HostWindow
{
    HostWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        const int screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 420, 300, 0,
                                      BlackPixel (display, screen), BlackPixel (display, screen));
        XStoreName (display, window, "vst editor host");
        XSelectInput (display, window, StructureNotifyMask | ExposureMask);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    void drainEvents() const
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    std::vector<Window> children() const
    {
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
        return result;
    }

    Display* display = nullptr;
    Window window = 0;
};

// Host idle for about `milliseconds`: the plug-in's idle call and the host's own X events.
inline void idle (AEffect* effect, const HostWindow& host, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
    {
        effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f);
        host.drainEvents();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace vsteditor

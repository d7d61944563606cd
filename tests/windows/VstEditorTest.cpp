// Opens the plug-in's editor the way a Windows VST 2.4 host does: asks for its size, hands it a
// window of the host's own, pumps the window messages on the same thread, reads back what the
// editor painted, and closes it again (twice, as a host does when the user reopens the window).
//
// Usage: vst_editor_test <plug-in DLL> [picture.bmp] [gtest options]; the picture, when named, is
// what the editor showed.

#include "VstPlugin.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

namespace
{
std::string pluginPath;
std::string picturePath;

constexpr int editorWidth = 420;
constexpr int editorHeight = 300;

// Dispatches the thread's window messages for `milliseconds`, calling effEditIdle as hosts do.
void pumpMessages (const vsthost::Effect& effect, int milliseconds)
{
    const DWORD end = GetTickCount() + DWORD (milliseconds);

    while (GetTickCount() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }

        effect.dispatch (effEditIdle);
        Sleep (10);
    }
}

struct ChildSearch
{
    HWND found = nullptr;
    int count = 0;
};

BOOL CALLBACK countChild (HWND child, LPARAM search)
{
    auto& result = *reinterpret_cast<ChildSearch*> (search);
    if (GetParent (child) != nullptr && result.found == nullptr)
        result.found = child;
    ++result.count;
    return TRUE;
}

// The host's window into which the editor is placed.
class HostWindow
{
public:
    HostWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"RozTestHostWindow";
        RegisterClassW (&windowClass);

        handle = CreateWindowExW (0, windowClass.lpszClassName, L"VST host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 640, 480, nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    ~HostWindow()
    {
        if (handle != nullptr)
            DestroyWindow (handle);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    HWND handle = nullptr;
};

// Writes 32-bit top-down pixels as a BMP file.
void saveBitmap (const std::string& path, const unsigned* pixels, int width, int height)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof (info);
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD pixelBytes = DWORD (width) * DWORD (height) * 4;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4d42;
    file.bfOffBits = sizeof (file) + sizeof (info);
    file.bfSize = file.bfOffBits + pixelBytes;

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (&file), sizeof (file));
    out.write (reinterpret_cast<const char*> (&info), sizeof (info));
    out.write (reinterpret_cast<const char*> (pixels), std::streamsize (pixelBytes));
}

// The distinct colours in the editor window's client area, as the screen shows them.
size_t countColours (HWND window, int width, int height)
{
    HDC windowDc = GetDC (window);
    HDC memoryDc = CreateCompatibleDC (windowDc);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject (memoryDc, bitmap);
    BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();

    std::set<unsigned> colours;
    const auto* pixels = static_cast<const unsigned*> (bits);
    for (int i = 0; pixels != nullptr && i < width * height; ++i)
        colours.insert (pixels[i] & 0xffffffu);

    if (pixels != nullptr && !picturePath.empty())
        saveBitmap (picturePath, pixels, width, height);

    SelectObject (memoryDc, previous);
    DeleteObject (bitmap);
    DeleteDC (memoryDc);
    ReleaseDC (window, windowDc);
    return colours.size();
}
} // namespace

TEST (VstEditor, OpensAtItsSizeInTheHostWindowPaintsAndCloses)
{
    vsthost::Module module (pluginPath);
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    vsthost::Effect effect (module);
    ASSERT_NE (effect.get(), nullptr);
    ASSERT_TRUE (effect->flags & effFlagsHasEditor);

    HostWindow host;
    ASSERT_NE (host.handle, nullptr);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);

        ERect* rect = nullptr;
        ASSERT_NE (effect.dispatch (effEditGetRect, 0, 0, &rect), 0);
        ASSERT_NE (rect, nullptr);
        EXPECT_EQ (rect->right - rect->left, editorWidth);
        EXPECT_EQ (rect->bottom - rect->top, editorHeight);

        EXPECT_EQ (effect.dispatch (effEditOpen, 0, 0, host.handle), 1);
        pumpMessages (effect, 1000);

        ChildSearch search;
        EnumChildWindows (host.handle, countChild, reinterpret_cast<LPARAM> (&search));
        ASSERT_NE (search.found, nullptr) << "the editor placed no window into the host's";

        RECT client{};
        GetClientRect (search.found, &client);
        EXPECT_EQ (client.right - client.left, editorWidth);
        EXPECT_EQ (client.bottom - client.top, editorHeight);
        EXPECT_TRUE (IsWindowVisible (search.found));

        // The pedal's face, knobs and switches: far more than a blank window's one colour.
        EXPECT_GT (countColours (search.found, editorWidth, editorHeight), 64u);

        effect.dispatch (effEditClose);
        pumpMessages (effect, 200);

        ChildSearch afterClose;
        EnumChildWindows (host.handle, countChild, reinterpret_cast<LPARAM> (&afterClose));
        EXPECT_EQ (afterClose.count, 0) << "the editor's window outlived effEditClose";
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in DLL> [picture.bmp] [gtest options]\n", argv[0]);
        return 2;
    }

    pluginPath = argv[1];
    picturePath = argc > 2 ? argv[2] : "";
    return RUN_ALL_TESTS();
}

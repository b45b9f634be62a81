// The process-wide window host: creates native windows and canvases, and lets the kit's message
// loop wait for input, wake-ups and time. One host is installed at a time (SetHost): headless in
// tests, GTK on a Linux desktop, Win32 in the Windows build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/Bitmap.h"
#include "uikit/Canvas.h"
#include "uikit/NativeWindow.h"
#include "uikit/Types.h"

namespace uikit {

class Host {
public:
    virtual ~Host() = default;

    // UI thread. The window is created hidden; nullptr on failure.
    virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowParams& params,
                                                             NativeWindowSink& sink) = 0;

    // A canvas drawing into `target` (which must outlive it; the caller calls target.Touch() when
    // done). Used to compose images at run time and to measure text. Any thread, but one canvas is
    // used by one thread at a time.
    virtual std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap& target) = 0;

    // UI thread, called by the kit's message loop when it has nothing to do: handle native events
    // (feeding them to the windows' sinks), then return when at least one was handled, Wake() was
    // called, or `timeoutMs` passed on the host's clock (< 0: no time-out). Returning early is
    // always allowed.
    virtual void WaitForWork(std::int64_t timeoutMs) = 0;
    // Any thread: makes a current or the next WaitForWork return soon.
    virtual void Wake() = 0;
    // Any thread: monotonic milliseconds; the clock of timers (virtual in the headless host).
    virtual std::int64_t NowMs() const = 0;

    // The usable part of the primary screen (screen coordinates), for centring windows.
    virtual Rect GetWorkArea() const = 0;
    // Screen size in pixels (GetSystemMetrics SM_CXSCREEN/SM_CYSCREEN).
    virtual Size GetScreenSize() const = 0;

    // The system's message box (MessageBoxW): `type` is mb::* bits, the result an id::* value.
    // Any thread; blocks the calling thread until the user answers, while the UI thread keeps
    // running its loop (windows keep animating).
    virtual int SystemMessageBox(NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                                 unsigned type) = 0;
    // The system's folder chooser (SHBrowseForFolder) with bif::* flags. UI thread; runs a nested
    // loop. true and the chosen path (Windows form, e.g. "D:\\") when the user picked one.
    virtual bool BrowseForFolder(NativeWindow* owner, const std::wstring& title, unsigned flags,
                                 std::wstring& chosenPath) = 0;
};

// Installs the host (nullptr removes it). The host must outlive every window and canvas it made.
void SetHost(Host* host);
// The installed host or nullptr.
Host* GetHost();

}  // namespace uikit

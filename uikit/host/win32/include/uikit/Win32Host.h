// The window host of the Windows build: one HWND per kit window (the class names and class
// styles the windows ask for), painted through the GDI canvas from a retained back buffer, with
// the kit's message loop waiting in MsgWaitForMultipleObjectsEx and dispatching the thread's
// Windows messages. The system's MessageBoxW and SHBrowseForFolder are the dialogs; the skin
// archive comes from the executable's resources (ZIPRES 138).
//
// While a loop that is not the kit's runs (a window being dragged or sized, a system dialog), a
// message-only "pump" window keeps the kit's posted messages and timers going.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/Host.h"

namespace uikit {

class Win32Host : public Host {
public:
    // Installs the host (SetHost) and the resource lookup; the calling thread becomes the UI thread.
    // nullptr when the pump window cannot be made.
    static std::unique_ptr<Win32Host> Create();
    // Lets ResourceRegistry find archives among the executable's resources (FindResource and
    // LoadResource). Create does it too; programs that read the archive without windows call it.
    static void InstallResourceLookup();

    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowParams& params, NativeWindowSink& sink) override;
    std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap& target) override;
    void WaitForWork(std::int64_t timeoutMs) override;
    void Wake() override;
    std::int64_t NowMs() const override;
    Rect GetWorkArea() const override;
    Size GetScreenSize() const override;
    int SystemMessageBox(NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                         unsigned type) override;
    bool BrowseForFolder(NativeWindow* owner, const std::wstring& title, unsigned flags,
                         std::wstring& chosenPath) override;

    // A loop of the system (move/size, a dialog) starts or ends on the UI thread; while one runs the
    // pump window handles the kit's queue.
    void EnterForeignLoop();
    void LeaveForeignLoop();

    struct Impl;

private:
    Win32Host();
    std::unique_ptr<Impl> impl_;
};

}  // namespace uikit

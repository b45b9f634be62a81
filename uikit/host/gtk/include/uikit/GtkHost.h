// The window host of the Linux desktop: one GTK 3 toplevel per kit window, drawn through the
// Cairo+Pango canvas, with the kit's message loop running GLib's main context while it waits.
// GTK's folder chooser and message dialog stand in for the system's.
//
// HiDPI: the kit's pixels are GTK's logical pixels; with a scale factor above 1 GDK draws them on a
// finer device grid, so text and shapes stay sharp and pictures are scaled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "uikit/Host.h"

struct _GtkWidget;

namespace uikit {

class GtkNativeWindow;

class GtkHost : public Host {
public:
    // Opens the display and installs the host (SetHost); the calling thread becomes the UI thread.
    // nullptr when GTK cannot open a display; `whyNot` then says which ("cannot open the display :1").
    static std::unique_ptr<GtkHost> Create(std::string* whyNot = nullptr);
    ~GtkHost() override;
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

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

    // Scale factor of the primary monitor (1 on ordinary screens).
    int GetScaleFactor() const;
    // Where the folder chooser opens (a Windows path); the chooser starts in drive C otherwise.
    void SetBrowseStartFolder(const std::wstring& folder) { browseStart_ = folder; }

private:
    friend class GtkNativeWindow;
    GtkHost();
    // Windows made by this host that still exist (owners passed to the dialogs are checked here).
    void AddWindow(NativeWindow* window);
    void RemoveWindow(NativeWindow* window);
    bool IsLive(NativeWindow* window) const;
    struct PendingBox;
    // Shows a message dialog on the UI thread; `done` runs with the answer when the user closes it.
    void OpenMessageDialog(const std::shared_ptr<PendingBox>& box);
    void ForgetBox(const std::shared_ptr<PendingBox>& box);
    // Runs the kit's queue and GTK until `finished` is true (a nested loop for a system dialog).
    template <typename Pred>
    void RunNested(Pred finished);

    std::wstring browseStart_;
    std::set<NativeWindow*> windows_;  // UI thread
    std::set<::_GtkWidget*> dialogs_;  // message boxes now open; UI thread
    std::mutex boxesMutex_;
    std::vector<std::shared_ptr<PendingBox>> boxes_;  // boxes other threads are waiting on
};

}  // namespace uikit

// The gallery in real windows: the setup's main window with its pages, the message boxes and the
// launch window shown modally over it. Keys: F2 / Shift+F2 next / previous view, F3 / Shift+F3 next /
// previous language, F5 the system message box (from a worker thread), F7 the folder browser. The
// main window is the setup's own and works as in the setup, but for what would install, start the
// product, open the browser or end the process: Install plays a download on the install page,
// Start shows the launch window, and "Yes" of the close question closes the gallery.
#pragma once

#include <chrono>
#include <cstdint>

#include "Gallery.h"
#include "uikit/Notification.h"

class GalleryMainWnd;

namespace uikit {
class WindowImplBase;
}  // namespace uikit

class InteractiveGallery {
public:
    InteractiveGallery(Gallery& gallery, int view, int language);
    // Runs until the main window closes (or `quitAfterMs` passed, when > 0); the loop's exit code.
    int Run(std::int64_t quitAfterMs);

private:
    bool ReplaceMainWindow(int view);
    void Navigate(int view);
    void ShowViewNow(int view);
    void SetLanguage(int language);
    bool OnKey(unsigned key, bool shift);
    bool OnMainNotify(GalleryMainWnd& window, uikit::Notification& msg);
    void OnMainTimer(GalleryMainWnd& window, std::uintptr_t id);
    void PlayDownload();
    void SystemBoxFromWorker();

    Gallery& gallery_;
    GalleryMainWnd* main_ = nullptr;
    uikit::WindowImplBase* popup_ = nullptr;  // the modal window now shown, if any
    int view_;
    int language_;
    int pending_ = -1;  // view to show once the modal window is closed
    int popupResult_ = 0;
    int progress_ = 0;
    bool quitting_ = false;
    std::chrono::steady_clock::time_point quitAt_;
};

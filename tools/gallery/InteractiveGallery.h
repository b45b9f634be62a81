// The gallery in real windows: the main window with its pages, the message boxes and the launch
// window shown modally over it. Keys: F2 / Shift+F2 next / previous view, F3 / Shift+F3 next /
// previous language, F5 the system message box (from a worker thread), F7 the folder browser. The
// main window's own buttons work as far as showing the pages goes.
#pragma once

#include <cstdint>

#include "Gallery.h"
#include "uikit/Notification.h"

class GalleryWindow;

namespace uikit {
class WindowImplBase;
}  // namespace uikit

class InteractiveGallery {
public:
    InteractiveGallery(Gallery& gallery, int view, int language);
    // Runs until the main window closes (or `quitAfterMs` passed, when > 0); the loop's exit code.
    int Run(std::int64_t quitAfterMs);

private:
    void Navigate(int view);
    void ShowViewNow(int view);
    void SetLanguage(int language);
    bool OnKey(unsigned key, bool shift);
    bool OnMainNotify(GalleryWindow& window, uikit::Notification& msg);
    void OnMainTimer(GalleryWindow& window, std::uintptr_t id);
    void TogglePanel(int panel);
    void Browse();
    void SystemBoxFromWorker();

    Gallery& gallery_;
    GalleryWindow* main_ = nullptr;
    uikit::WindowImplBase* popup_ = nullptr;  // the modal window now shown, if any
    int view_;
    int language_;
    int pending_ = -1;  // view to show once the modal window is closed
    int popupResult_ = 0;
    double progress_ = 0;
    bool panelOpen_ = false;
};

// The setup's own main window in the gallery: set up, switched and paged by its own code. Only
// what would start an installation or a product, or end the process, reaches the gallery instead
// (through onNotify), and so do the F-keys and the gallery's own timers.
#pragma once

#include <cstdint>
#include <functional>

#include "app/InstallUIMainWnd.h"

class GalleryMainWnd : public InstallUIMainWnd {
public:
    // Timer ids of the gallery's own, clear of the window's.
    static constexpr std::uintptr_t ProgressTimer = 9001;
    static constexpr std::uintptr_t QuitTimer = 9002;

    // A key the window did not use; true when taken.
    std::function<bool(GalleryMainWnd&, unsigned virtualKey, bool shift)> onKey;
    // Sees every notification first; true stops it there.
    std::function<bool(GalleryMainWnd&, uikit::Notification&)> onNotify;
    std::function<void(GalleryMainWnd&, std::uintptr_t timerId)> onTimer;
    // Once the window is gone (it deletes itself right after).
    std::function<void()> onFinal;

    void Notify(uikit::Notification& msg) override;
    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;

protected:
    uikit::LResult OnKeyDown(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;
};

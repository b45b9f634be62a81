// The setup's own launch window in the gallery: it animates as in the setup, but starts no product
// and so never ends the process; the F-keys reach the gallery.
#pragma once

#include <functional>

#include "app/CAlientWnd.h"

class GalleryLaunchWnd : public CAlientWnd {
public:
    explicit GalleryLaunchWnd(int languageIndex);

    // A key the window did not use; true when taken.
    std::function<bool(GalleryLaunchWnd&, unsigned virtualKey, bool shift)> onKey;

protected:
    void StartLaunchThread() override {}
    uikit::LResult OnKeyDown(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;
    // Without a worker nothing else would end it: Esc and the system close close it as any window.
    uikit::LResult ResponseDefaultKeyEvent(uikit::WParam wParam) override;
    uikit::LResult OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;
};

// The setup's own message box in the gallery. Where the setup would end itself ("Yes" of the close
// questions) the box only closes with 1, so the gallery can close its main window instead; the
// F-keys reach the gallery.
#pragma once

#include <functional>

#include "app/MessageBoxWnd.h"

class GalleryMessageBox : public MessageBoxWnd {
public:
    GalleryMessageBox(unsigned kind, int languageIndex);

    // A key the box did not use; true when taken.
    std::function<bool(GalleryMessageBox&, unsigned virtualKey, bool shift)> onKey;

    void OnClick(uikit::Notification& msg) override;

protected:
    uikit::LResult OnKeyDown(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;

private:
    unsigned kind_;
};

/*
 * Routes the main window's notifications, F-keys, gallery timers and end to the gallery's
 * callbacks, and falls back to the setup's own handling for everything else.
 */
#include "GalleryMainWnd.h"

void GalleryMainWnd::Notify(uikit::Notification& msg)
{
    if (onNotify && onNotify(*this, msg)) return;
    InstallUIMainWnd::Notify(msg);
}

uikit::LResult GalleryMainWnd::HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam)
{
    // Only the two gallery timer ids stop here, so the setup's own timers keep their handling.
    if (message == uikit::msg::Timer && (wParam == ProgressTimer || wParam == QuitTimer)) {
        if (onTimer) onTimer(*this, wParam);
        return 0;
    }
    return InstallUIMainWnd::HandleMessage(message, wParam, lParam);
}

void GalleryMainWnd::OnFinalMessage(uikit::WindowHandle handle)
{
    // Moved out first, because the base call deletes this and the member could no longer be read.
    const std::function<void()> final = std::move(onFinal);
    InstallUIMainWnd::OnFinalMessage(handle);  // deletes this
    if (final) final();
}

uikit::LResult GalleryMainWnd::OnKeyDown(unsigned, uikit::WParam wParam, uikit::LParam lParam, bool& handled)
{
    handled = onKey && onKey(*this, static_cast<unsigned>(wParam), (lParam & uikit::keymod::Shift) != 0);
    return 0;
}

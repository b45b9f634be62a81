/*
 * Wraps the setup's launch window for the gallery: it is built with no version and no wait, starts
 * no worker, passes unused keys to onKey, and lets Esc and the system close take the kit's default
 * path.
 */
#include "GalleryLaunchWnd.h"

namespace {
// What the layout shows without a version: its own product name.
constexpr const wchar_t* NoVersion = L"";
constexpr int NoWait = 0;
}  // namespace

GalleryLaunchWnd::GalleryLaunchWnd(int languageIndex)
    : CAlientWnd(std::wstring(), NoVersion, L"Veskarodin Korvane", NoWait, languageIndex)
{}

uikit::LResult GalleryLaunchWnd::OnKeyDown(unsigned, uikit::WParam wParam, uikit::LParam lParam, bool& handled)
{
    // The shift flag is read from the key's lParam bits; with no callback set, the key stays
    // unhandled.
    handled = onKey && onKey(*this, static_cast<unsigned>(wParam), (lParam & uikit::keymod::Shift) != 0);
    return 0;
}

uikit::LResult GalleryLaunchWnd::ResponseDefaultKeyEvent(uikit::WParam wParam)
{
    return uikit::WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

uikit::LResult GalleryLaunchWnd::OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam,
                                              bool& handled)
{
    return uikit::WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

/*
 * Keeps the setup's message box, but turns the ending "Yes" of the plain and cancel kinds into a
 * close with 1 and hands unused keys to onKey.
 */
#include "GalleryMessageBox.h"

#include "uikit/Control.h"

GalleryMessageBox::GalleryMessageBox(unsigned kind, int languageIndex) : MessageBoxWnd(kind, languageIndex), kind_(kind)
{}

void GalleryMessageBox::OnClick(uikit::Notification& msg)
{
    // Other kinds and other buttons keep the setup's own click handling.
    const bool endsSetup = kind_ == MessageBoxPlain || kind_ == Cancel;
    if (endsSetup && msg.sender && msg.sender->GetName() == L"btn_yes") {
        Close(1);
        return;
    }
    MessageBoxWnd::OnClick(msg);
}

uikit::LResult GalleryMessageBox::OnKeyDown(unsigned, uikit::WParam wParam, uikit::LParam lParam, bool& handled)
{
    handled = onKey && onKey(*this, static_cast<unsigned>(wParam), (lParam & uikit::keymod::Shift) != 0);
    return 0;
}

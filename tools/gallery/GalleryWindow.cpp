/*
 * A generic kit window whose skin file, class name and class style come from its Kind. Its init,
 * notifications, timers, keys and end are passed to optional callbacks.
 */
#include "GalleryWindow.h"

#include "uikit/Types.h"

GalleryWindow::Kind GalleryWindow::MainWindow()
{
    return {L"InstallMainWnd.xml", L"VESKARODIN_UI_Frame", uikit::classstyle::DblClks};
}

GalleryWindow::GalleryWindow(Kind kind) : kind_(std::move(kind)) {}

void GalleryWindow::InitWindow()
{
    if (onInit) onInit(*this);
}

void GalleryWindow::Notify(uikit::Notification& msg)
{
    if (onNotify && onNotify(*this, msg)) return;
    WindowImplBase::Notify(msg);
}

void GalleryWindow::OnFinalMessage(uikit::WindowHandle handle)
{
    WindowImplBase::OnFinalMessage(handle);
    // onFinal runs after the base cleanup but before the optional self-delete, so the callback can
    // still use the object.
    if (onFinal) onFinal(*this);
    if (deleteOnFinal) delete this;
}

uikit::LResult GalleryWindow::HandleCustomMessage(unsigned message, uikit::WParam wParam, uikit::LParam, bool& handled)
{
    // Timers also reach the paint manager (its controls' timers): never marked handled.
    if (message == uikit::msg::Timer && onTimer) onTimer(*this, wParam);
    handled = false;
    return 0;
}

uikit::LResult GalleryWindow::OnKeyDown(unsigned, uikit::WParam wParam, uikit::LParam lParam, bool& handled)
{
    handled = onKey && onKey(*this, static_cast<unsigned>(wParam), (lParam & uikit::keymod::Shift) != 0);
    return 0;
}

uikit::LResult GalleryWindow::ResponseDefaultKeyEvent(uikit::WParam wParam)
{
    // For the main window's class, Esc returns 1 and every other key returns 0, so the kit's
    // defaults never run for it.
    if (kind_.className == L"VESKARODIN_UI_Frame") return wParam == uikit::key::Escape ? 1 : 0;
    return WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

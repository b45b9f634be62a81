// The main window's construction, its message dispatch and the system close command.
#include "app/InstallUIMainWnd.h"

#include "app/CConfigure.h"
#include "app/CSlideAnimation.h"
#include "app/ClosingEvent.h"
#include "app/MessageBoxWnd.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/MessageQueue.h"
#include "uikit/Text.h"

namespace {

constexpr int FoldedHeight = 360;
constexpr int UnfoldedHeight = 560;
constexpr int RestoredWidth = 650;
constexpr int RestoredHeight = 360;

}  // namespace

UIKIT_BEGIN_NOTIFY_MAP(InstallUIMainWnd, uikit::WindowImplBase)
UIKIT_ON_NOTIFY(uikit::notify::Click, &InstallUIMainWnd::OnClick)
UIKIT_ON_NOTIFY(uikit::notify::HeaderClick, &InstallUIMainWnd::OnHeaderClick)
UIKIT_ON_NOTIFY(uikit::notify::ItemSelect, &InstallUIMainWnd::OnItemSelect)
UIKIT_ON_NOTIFY(uikit::notify::SelectChanged, &InstallUIMainWnd::OnSelectChanged)
UIKIT_END_NOTIFY_MAP()

InstallUIMainWnd::InstallUIMainWnd() = default;

// The running setup never destroys its window, so the descriptor lives until the process ends.
InstallUIMainWnd::~InstallUIMainWnd()
{
    EndInstallRun();
    delete descriptor;
    delete slideAnimation;
}

void InstallUIMainWnd::OnFinalMessage(uikit::WindowHandle handle)
{
    EndInstallRun();
    WindowImplBase::OnFinalMessage(handle);
    delete this;
}

uikit::LResult InstallUIMainWnd::HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam)
{
    switch (message) {
    case WM_LANGUAGE_SWITCHED:
        // Hidden by the switch and shown again here, so the kit lays their new texts out anew.
        if (install_setting != nullptr) install_setting->SetVisible(true);
        if (license_link != nullptr) license_link->SetVisible(true);
        break;
    case WM_RESTORE_MAIN_WINDOW: {
        ShowWindow(true, true);
        const uikit::Rect rect = GetWindowRect();
        MoveWindow({rect.left, rect.top, rect.left + RestoredWidth, rect.top + RestoredHeight});
        CenterWindow();
        break;
    }
    case WM_QUIT_SETUP:
        SendClosingEvent([this] { ShowWindow(false); });
        uikit::MessageQueue::Get().PostQuitMessage(0);
        break;
    case WM_DELETE_DOWNLOAD: DeleteDownloadedFiles(); break;
    case uikit::msg::Timer: OnTimer(message, wParam, lParam); break;
    default: break;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

uikit::LResult InstallUIMainWnd::OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam,
                                              bool& handled)
{
    if (wParam == uikit::sc::Close) {
        SendClosingEvent([this] { ShowWindow(false); });
        uikit::MessageQueue::Get().PostQuitMessage(0);
        handled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

// Neither Esc nor Enter does anything in the main window.
uikit::LResult InstallUIMainWnd::ResponseDefaultKeyEvent(uikit::WParam wParam)
{
    return wParam == uikit::key::Escape ? 1 : 0;
}

uikit::LResult InstallUIMainWnd::HandleCustomMessage(unsigned, uikit::WParam, uikit::LParam, bool& handled)
{
    handled = false;
    return 0;
}

// Callable from the install thread too: the box itself always runs on the UI thread.
int InstallUIMainWnd::ShowMessageBox(int kind)
{
    return RunMessageBox(GetHWND(), static_cast<unsigned>(kind), languageIndex);
}

void InstallUIMainWnd::OnItemSelect(uikit::Notification& msg)
{
    if (msg.sender == nullptr || msg.sender != language_combox) return;
    languageIndex = language_combox->GetCurSel();
    SwitchLanguage();
}

void InstallUIMainWnd::FoldWindow(bool fold)
{
    const uikit::Rect rect = GetWindowRect();
    const int height = fold ? FoldedHeight : UnfoldedHeight;
    MoveWindow({rect.left, rect.top, rect.right, rect.top + height});
    GetPaintManager().Invalidate();
}

// The Inno Setup form of the installer's command line is the one this build knows.
bool InstallUIMainWnd::IsInnoSetupInstaller()
{
    return true;
}

int InstallUIMainWnd::GetSoftwareId()
{
    return descriptor != nullptr ? descriptor->Software_id : 0;
}

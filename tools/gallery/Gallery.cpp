#include "Gallery.h"

#include <cstdio>
#include <cwchar>

#include "GalleryLaunchWnd.h"
#include "GalleryMainWnd.h"
#include "GalleryMessageBox.h"
#include "app/WindowMessages.h"
#include "src/LanguageIndex.h"
#include "uikit/Archive.h"
#include "uikit/Control.h"
#include "uikit/PaintManager.h"
#include "uikit/TabLayout.h"
#include "uikit/Utf.h"

namespace {

// The setup's own title and style for its main window, without showing it yet.
constexpr const wchar_t* MainTitle = L"Veskarodin Korvane";
constexpr unsigned MainStyle = uikit::style::Popup | uikit::style::SysMenu | uikit::style::MinimizeBox;
constexpr int MainWidth = 600;
constexpr int MainHeight = 400;
// Where the install page's views stand: a download part-way through.
constexpr int InstallingPercent = 45;
constexpr int SettingPage = 0;
constexpr int InstallPage = 1;
constexpr int EndRow = 1;

void Send(GalleryMainWnd& window, const wchar_t* control, const wchar_t* type)
{
    uikit::PaintManager& manager = window.GetPaintManager();
    if (uikit::Control* sender = manager.FindControl(control)) manager.SendNotify(sender, type);
}

}  // namespace

Gallery::Gallery(std::shared_ptr<const uikit::Archive> archive) : archive_(std::move(archive)) {}

const std::vector<Gallery::View>& Gallery::Views()
{
    using W = WindowKind;
    static const std::vector<View> views = {
        {"setting", W::Main, Page::Setting, 0},
        {"settings-panel", W::Main, Page::SettingsPanel, 0},
        {"license-panel", W::Main, Page::LicencePanel, 0},
        {"installing", W::Main, Page::Installing, 0},
        {"finished", W::Main, Page::Finished, 0},
        {"failed", W::Main, Page::Failed, 0},
        {"msgbox-cancel", W::MessageBox, Page::Setting, 2},
        {"msgbox-appexist", W::MessageBox, Page::Setting, 3},
        {"msgbox-patherror", W::MessageBox, Page::Setting, 4},
        {"msgbox-md5fail", W::MessageBox, Page::Setting, 7},
        {"msgbox-nospace", W::MessageBox, Page::Setting, 11},
        {"msgbox-down", W::MessageBoxDown, Page::Setting, 5},
        {"launch", W::Launch, Page::Setting, 0},
    };
    return views;
}

int Gallery::FindView(const std::string& name)
{
    const auto& views = Views();
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Gallery::LanguageFolder(int language)
{
    const wchar_t* licence = LicenseControlName(language);
    if (licence == nullptr) return std::string();
    char name[64];
    // The licence control's name ends in the language's word: "license_english".
    std::snprintf(name, sizeof name, "%02d-%s", language, uikit::WideToUtf8(licence + 8).c_str());
    return name;
}

uikit::WindowImplBase* Gallery::CreateViewWindow(int view, int language, uikit::WindowHandle owner)
{
    if (view < 0 || view >= static_cast<int>(Views().size())) return nullptr;
    const View& v = Views()[static_cast<std::size_t>(view)];
    if (v.window == WindowKind::MessageBox || v.window == WindowKind::MessageBoxDown) {
        // The setup's own box: it picks its layout and reads its texts itself. Created hidden, as
        // the views are; the setup shows it modally at once.
        auto* box = new GalleryMessageBox(static_cast<unsigned>(v.messageKind), language);
        if (box->Create(owner, L"DOZIDEdaz", uikit::style::Dialog & ~uikit::style::Visible, 0, 0, 0, 452, 190) ==
            uikit::NoWindow) {
            delete box;
            return nullptr;
        }
        box->CenterWindow();
        return box;
    }
    if (v.window == WindowKind::Launch) {
        // The setup's own launch window, a captioned popup; it animates itself.
        auto* launch = new GalleryLaunchWnd(language);
        if (launch->Create(owner, MainTitle, uikit::style::Dialog & ~uikit::style::Visible, 0, 0, 0, 600, 400) ==
            uikit::NoWindow) {
            delete launch;
            return nullptr;
        }
        launch->GetPaintManager().SetRightToLeft(ReadsRightToLeft(language));
        SetLaunchFrame(*launch, 0);
        launch->CenterWindow();
        return launch;
    }
    // The setup's main window: its InitWindow asks the services, reads the machine and picks the
    // system's language; the gallery's language then comes through its own combo.
    auto* window = new GalleryMainWnd();
    if (window->Create(owner, MainTitle, MainStyle, 0, 0, 0, MainWidth, MainHeight) == uikit::NoWindow) {
        delete window;
        return nullptr;
    }
    window->SelectLanguageInCombo(language);
    ShowMainPage(*window, v.page);
    window->CenterWindow();
    return window;
}

void Gallery::DisposeViewWindow(uikit::WindowImplBase* window)
{
    if (window == nullptr) return;
    // The main window deletes itself once its native window is gone.
    if (auto* main = dynamic_cast<GalleryMainWnd*>(window)) {
        main->onFinal = nullptr;
        main->DestroyWindow();
        return;
    }
    delete window;
}

void Gallery::ShowMainPage(GalleryMainWnd& window, Page page)
{
    switch (page) {
    case Page::Setting: return;
    case Page::SettingsPanel: Send(window, L"install_setting", uikit::notify::Click); return;
    case Page::LicencePanel: Send(window, L"license_link", uikit::notify::Link); return;
    case Page::Installing:
    case Page::Finished:
    case Page::Failed: break;
    }
    // What Install does once its checks passed, without the installation run.
    if (window.main_tablayout != nullptr) window.main_tablayout->SelectItem(InstallPage);
    if (window.page_layout != nullptr) window.page_layout->SelectItem(EndRow);
    window.ShowInstallPage();
    SetProgress(window, InstallingPercent);
    if (page == Page::Failed) window.ShowDownloadFailed();
    if (page != Page::Installing) ShowEndPage(window);
}

void Gallery::SetProgress(GalleryMainWnd& window, int percent)
{
    window.UpdateDownloadProgress(percent, 100, 0);
}

void Gallery::ShowEndPage(GalleryMainWnd& window)
{
    window.StopSlideTimer();
    if (window.main_tablayout != nullptr) window.main_tablayout->SelectItem(SettingPage);
    window.closeMode = 1;
    window.PostMessage(WM_RESTORE_MAIN_WINDOW);
}

void Gallery::SetLaunchFrame(uikit::WindowImplBase& window, int frame)
{
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"skin/gif/bg%.2d.png", frame % 21);
    if (uikit::Control* image = window.GetPaintManager().FindControl(L"foreImage")) image->SetBkImage(name);
}

#include "Gallery.h"

#include <cwchar>

#include "GalleryLaunchWnd.h"
#include "GalleryMessageBox.h"
#include "GalleryWindow.h"
#include "LanguageTexts.h"
#include "uikit/Archive.h"
#include "uikit/Combo.h"
#include "uikit/Control.h"
#include "uikit/PaintManager.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"

namespace {

constexpr int MainWidth = 650;
constexpr int FoldedHeight = 360;
constexpr int UnfoldedHeight = 560;
constexpr double ShownFreeSpaceGB = 37.4;

uikit::Control* Find(GalleryWindow& window, const wchar_t* name)
{
    return window.GetPaintManager().FindControl(name);
}

void SetText(GalleryWindow& window, const wchar_t* name, const std::wstring& text)
{
    if (uikit::Control* c = Find(window, name)) c->SetText(text);
}

void SetVisible(GalleryWindow& window, const wchar_t* name, bool visible)
{
    if (uikit::Control* c = Find(window, name)) c->SetVisible(visible);
}

void SelectTab(GalleryWindow& window, const wchar_t* name, int index)
{
    if (auto* tab = dynamic_cast<uikit::TabLayout*>(Find(window, name))) tab->SelectItem(index);
}

}  // namespace

Gallery::Gallery(std::shared_ptr<const uikit::Archive> archive) : archive_(std::move(archive)) {}

const std::vector<Gallery::View>& Gallery::Views()
{
    using W = WindowKind;
    static const std::vector<View> views = {
        {"setting", W::Main, 0, 0, 1, false, Extra::None, 0},
        {"settings-panel", W::Main, 0, 0, 1, true, Extra::None, 0},
        {"license-panel", W::Main, 0, 0, 0, true, Extra::None, 0},
        {"installing", W::Main, 1, 0, 1, false, Extra::Installing, 0},
        {"finished", W::Main, 0, 1, 1, false, Extra::Finished, 0},
        {"failed", W::Main, 0, 1, 1, false, Extra::Failed, 0},
        {"msgbox-cancel", W::MessageBox, 0, 0, 0, false, Extra::None, 2},
        {"msgbox-appexist", W::MessageBox, 0, 0, 0, false, Extra::None, 3},
        {"msgbox-patherror", W::MessageBox, 0, 0, 0, false, Extra::None, 4},
        {"msgbox-md5fail", W::MessageBox, 0, 0, 0, false, Extra::None, 7},
        {"msgbox-nospace", W::MessageBox, 0, 0, 0, false, Extra::None, 11},
        {"msgbox-down", W::MessageBoxDown, 0, 0, 0, false, Extra::None, 5},
        {"launch", W::Launch, 0, 0, 0, false, Extra::None, 0},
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

std::wstring Gallery::Text(int language, const std::wstring& page, const std::wstring& key) const
{
    LanguageTexts texts;
    return texts.Load(*archive_, language) ? texts.Get(page, key) : std::wstring();
}

std::wstring Gallery::FormatNumber(const std::wstring& format, double value)
{
    wchar_t buffer[512];
    int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format.c_str(), value);
    return n < 0 ? format : std::wstring(buffer, static_cast<std::size_t>(n));
}

std::wstring Gallery::FormatText(const std::wstring& format, const std::wstring& text)
{
    // Only the conversions the language files use: one string and "%%".
    std::wstring out;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        if (format[j] == L'%') {
            out += L'%';
            i = j;
            continue;
        }
        if (format[j] == L'l' && j + 1 < format.size()) ++j;
        if (!used && (format[j] == L's' || format[j] == L'S')) {
            out += text;
            used = true;
            i = j;
            continue;
        }
        out += format[i];
    }
    return out;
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
        if (launch->Create(owner, L"Veskarodin Korvane", uikit::style::Dialog & ~uikit::style::Visible, 0, 0, 0, 600,
                           400) == uikit::NoWindow) {
            delete launch;
            return nullptr;
        }
        launch->GetPaintManager().SetRightToLeft(LanguageTexts::ReadsRightToLeft(language));
        SetLaunchFrame(*launch, 0);
        launch->CenterWindow();
        return launch;
    }
    auto* window = new GalleryWindow(GalleryWindow::MainWindow());
    if (window->Create(owner, L"Veskarodin Korvane", uikit::style::Frame & ~uikit::style::Visible, 0, 0, 0, 600, 400) ==
        uikit::NoWindow) {
        delete window;
        return nullptr;
    }
    window->GetPaintManager().SetRightToLeft(LanguageTexts::ReadsRightToLeft(language));
    ApplyMainView(*window, view, language);
    window->CenterWindow();
    return window;
}

void Gallery::ApplyLanguage(GalleryWindow& window, int language)
{
    uikit::PaintManager& pm = window.GetPaintManager();
    if (uikit::Control* license = pm.FindControl(LanguageTexts::LicenseControl(language))) {
        SetText(window, L"license_text", license->GetText());
        if (uikit::Control* layout = pm.FindControl(L"license_text_layout"))
            layout->SetFixedHeight(LanguageTexts::LicenseHeight(language) + 170);
    }
    LanguageTexts texts;
    if (!texts.Load(*archive_, language)) return;
    for (const std::wstring& key : texts.Keys(L"install_page"))
        if (uikit::Control* c = pm.FindControl(key)) c->SetText(texts.Get(L"install_page", key));
    installLabelFormat_ = texts.Get(L"install_page", L"install_label");
    SetText(window, L"space_free", FormatNumber(texts.Get(L"install_page", L"space_free"), ShownFreeSpaceGB));
    uikit::Control* productSize = pm.FindControl(L"ProductSize");
    SetText(window, L"space_need",
            FormatText(texts.Get(L"install_page", L"space_need"), productSize ? productSize->GetText() : L""));
    if (auto* combo = dynamic_cast<uikit::Combo*>(pm.FindControl(L"language_combox")))
        combo->SelectItem(language, false, false);
}

void Gallery::ApplyMainView(GalleryWindow& window, int view, int language)
{
    const View& v = Views()[static_cast<std::size_t>(view)];
    uikit::PaintManager& pm = window.GetPaintManager();
    pm.SetDefaultDisabledColor(0xFFFFFFFF);
    SetText(window, L"install_file_path_edit", L"C:\\Program Files\\Veskarodin");
    pm.SetRightToLeft(LanguageTexts::ReadsRightToLeft(language));
    ApplyLanguage(window, language);

    const bool failed = v.extra == Extra::Failed;
    SetVisible(window, L"text_fail_retry", failed);
    SetVisible(window, L"text_fail_advice", failed);
    SetVisible(window, L"img_warning", failed);
    SetVisible(window, L"text_startshortcut", !failed);
    if (failed) SetText(window, L"start_app", Text(language, L"install_page", L"retry_btn"));
    if (uikit::Control* image = pm.FindControl(L"image_play"))
        image->SetBkImage(v.extra == Extra::Installing ? L"skin/anima/1.png" : L"");
    SetProgress(window, v.extra == Extra::Installing ? 45.0 : 0.0);

    SelectTab(window, L"main_tablayout", v.mainTab);
    SelectTab(window, L"page_layout", v.pageTab);
    SelectTab(window, L"set_layout", v.setTab);
    window.ResizeClient(MainWidth, v.unfolded ? UnfoldedHeight : FoldedHeight);
}

void Gallery::SetProgress(GalleryWindow& window, double percent)
{
    if (auto* bar = dynamic_cast<uikit::Progress*>(Find(window, L"install_progress")))
        bar->SetValue(static_cast<int>(percent));
    if (!installLabelFormat_.empty()) SetText(window, L"install_label", FormatNumber(installLabelFormat_, percent));
}

void Gallery::ShowPanel(GalleryWindow& window, int panel, bool unfold)
{
    if (unfold) SelectTab(window, L"set_layout", panel);
    window.ResizeClient(MainWidth, unfold ? UnfoldedHeight : FoldedHeight);
}

void Gallery::SetLaunchFrame(uikit::WindowImplBase& window, int frame)
{
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"skin/gif/bg%.2d.png", frame % 21);
    if (uikit::Control* image = window.GetPaintManager().FindControl(L"foreImage")) image->SetBkImage(name);
}

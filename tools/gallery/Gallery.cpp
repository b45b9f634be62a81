#include "Gallery.h"

#include <cwchar>

#include "GalleryWindow.h"
#include "LanguageTexts.h"
#include "uikit/Archive.h"
#include "uikit/Combo.h"
#include "uikit/Control.h"
#include "uikit/PaintManager.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"

namespace {

constexpr int kMainWidth = 650;
constexpr int kFoldedHeight = 360;
constexpr int kUnfoldedHeight = 560;
constexpr double kShownFreeSpaceGB = 37.4;

struct MessageRow {
    int kind;
    bool exclamation;
    const wchar_t* description;
    const wchar_t* question;
    const wchar_t* yes;
    const wchar_t* no;
    bool hideNo;
};

// The message box's kinds: icon, language keys and whether the second button shows.
const MessageRow kMessageRows[] = {
    {0, false, L"ReplaceDesText", L"ReplaceQueText", L"ReplaceText", L"CancelText", false},
    {2, false, L"CancelDesText", L"CancelQueText", L"YesText", L"NoText", false},
    {3, false, L"AppExistDesText", L"AppExistQueText", L"OkButtonText", L"NoText", true},
    {4, true, L"PathErrorDesText", L"", L"OkButtonText", L"", true},
    {6, true, L"InstallRunTimeOutDesText", L"InstallRunTimeOutQueText", L"ConfirmText", L"CancelText", true},
    {7, true, L"MD5FailDesText", L"MD5FailQueText", L"ConfirmText", L"CancelText", true},
    {8, true, L"UrlFailDexText", L"UrlFailQueText", L"ConfirmText", L"CancelText", true},
    {9, true, L"InternetFailDesText", L"InternetFailQueText", L"ConfirmText", L"CancelText", true},
    {10, true, L"InternetTimeoutDesText", L"InternetTimeoutQueText", L"ConfirmText", L"CancelText", true},
    {11, true, L"NoEnoughSpaceDesText", L"", L"OkButtonText", L"", true},
    {12, true, L"ClickShortcutToLaunchText", L"", L"ConfirmText", L"", true},
};

uikit::Control* Find(GalleryWindow& window, const wchar_t* name)
{
    return window.GetPaintManager().FindControl(name);
}

void SetText(GalleryWindow& window, const wchar_t* name, const std::wstring& text)
{
    if (uikit::Control* c = Find(window, name))
        c->SetText(text);
}

void SetVisible(GalleryWindow& window, const wchar_t* name, bool visible)
{
    if (uikit::Control* c = Find(window, name))
        c->SetVisible(visible);
}

void SelectTab(GalleryWindow& window, const wchar_t* name, int index)
{
    if (auto* tab = dynamic_cast<uikit::TabLayout*>(Find(window, name)))
        tab->SelectItem(index);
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
        if (views[i].name == name)
            return static_cast<int>(i);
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
        if (format[j] == L'l' && j + 1 < format.size())
            ++j;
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

GalleryWindow* Gallery::CreateViewWindow(int view, int language, uikit::WindowHandle owner)
{
    if (view < 0 || view >= static_cast<int>(Views().size()))
        return nullptr;
    const View& v = Views()[static_cast<std::size_t>(view)];
    GalleryWindow::Kind kind = v.window == WindowKind::Main           ? GalleryWindow::MainWindow()
                               : v.window == WindowKind::MessageBox     ? GalleryWindow::MessageBox(false)
                               : v.window == WindowKind::MessageBoxDown ? GalleryWindow::MessageBox(true)
                                                                        : GalleryWindow::LaunchWindow();
    auto* window = new GalleryWindow(kind);
    // The setup's own creation styles: the main window a frame, the other two captioned popups.
    unsigned style = v.window == WindowKind::Main ? (uikit::style::Frame & ~uikit::style::Visible)
                                                  : (uikit::style::Dialog & ~uikit::style::Visible);
    const wchar_t* title = v.window == WindowKind::MessageBox || v.window == WindowKind::MessageBoxDown
                               ? L"DOZIDEdaz"
                               : L"Veskarodin Korvane";
    int cx = v.window == WindowKind::MessageBox || v.window == WindowKind::MessageBoxDown ? 452 : 600;
    int cy = v.window == WindowKind::MessageBox || v.window == WindowKind::MessageBoxDown ? 190 : 400;
    if (window->Create(owner, title, style, 0, 0, 0, cx, cy) == uikit::kNoWindow) {
        delete window;
        return nullptr;
    }
    window->GetPaintManager().SetRightToLeft(LanguageTexts::ReadsRightToLeft(language));
    switch (v.window) {
    case WindowKind::Main: ApplyMainView(*window, view, language); break;
    case WindowKind::MessageBox: ApplyMessageTexts(*window, v.messageKind, language); break;
    case WindowKind::MessageBoxDown: break;  // shown as its layout has it
    case WindowKind::Launch: SetLaunchFrame(*window, 0); break;
    }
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
    if (!texts.Load(*archive_, language))
        return;
    for (const std::wstring& key : texts.Keys(L"install_page"))
        if (uikit::Control* c = pm.FindControl(key))
            c->SetText(texts.Get(L"install_page", key));
    installLabelFormat_ = texts.Get(L"install_page", L"install_label");
    SetText(window, L"space_free", FormatNumber(texts.Get(L"install_page", L"space_free"), kShownFreeSpaceGB));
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
    if (failed)
        SetText(window, L"start_app", Text(language, L"install_page", L"retry_btn"));
    if (uikit::Control* image = pm.FindControl(L"image_play"))
        image->SetBkImage(v.extra == Extra::Installing ? L"skin/anima/1.png" : L"");
    SetProgress(window, v.extra == Extra::Installing ? 45.0 : 0.0);

    SelectTab(window, L"main_tablayout", v.mainTab);
    SelectTab(window, L"page_layout", v.pageTab);
    SelectTab(window, L"set_layout", v.setTab);
    window.ResizeClient(kMainWidth, v.unfolded ? kUnfoldedHeight : kFoldedHeight);
}

void Gallery::SetProgress(GalleryWindow& window, double percent)
{
    if (auto* bar = dynamic_cast<uikit::Progress*>(Find(window, L"install_progress")))
        bar->SetValue(static_cast<int>(percent));
    if (!installLabelFormat_.empty())
        SetText(window, L"install_label", FormatNumber(installLabelFormat_, percent));
}

void Gallery::ShowPanel(GalleryWindow& window, int panel, bool unfold)
{
    if (unfold)
        SelectTab(window, L"set_layout", panel);
    window.ResizeClient(kMainWidth, unfold ? kUnfoldedHeight : kFoldedHeight);
}

void Gallery::SetLaunchFrame(GalleryWindow& window, int frame)
{
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"skin/gif/bg%.2d.png", frame % 21);
    if (uikit::Control* image = Find(window, L"foreImage"))
        image->SetBkImage(name);
}

void Gallery::ApplyMessageTexts(GalleryWindow& window, int kind, int language)
{
    const MessageRow* row = nullptr;
    for (const auto& r : kMessageRows)
        if (r.kind == kind)
            row = &r;
    LanguageTexts texts;
    if (!row || !texts.Load(*archive_, language))
        return;
    if (uikit::Control* icon = Find(window, L"iconimage"))
        icon->SetBkImage(row->exclamation ? L"skin\\message_exclamation.png" : L"skin\\message_help.png");
    if (row->hideNo)
        SetVisible(window, L"btn_no", false);
    SetText(window, L"btn_yes", texts.Get(L"message_page", row->yes));
    SetText(window, L"btn_no", texts.Get(L"message_page", row->no));
    SetText(window, L"msg_describe", texts.Get(L"message_page", row->description));
    SetText(window, L"msg_question", texts.Get(L"message_page", row->question));
}

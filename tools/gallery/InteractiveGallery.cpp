#include "InteractiveGallery.h"

#include <algorithm>
#include <thread>

#include "GalleryLaunchWnd.h"
#include "GalleryMessageBox.h"
#include "GalleryWindow.h"
#include "LanguageTexts.h"
#include "uikit/Control.h"
#include "uikit/Edit.h"
#include "uikit/Host.h"
#include "uikit/MessageQueue.h"
#include "uikit/TabLayout.h"

namespace {

constexpr std::uintptr_t ProgressTimer = 1;
constexpr std::uintptr_t QuitTimer = 2;
constexpr unsigned F2 = 0x71, F3 = 0x72, F5 = 0x74, F7 = 0x76;

const std::wstring& NameOf(uikit::Notification& msg)
{
    static const std::wstring none;
    return msg.sender ? msg.sender->GetName() : none;
}

}  // namespace

InteractiveGallery::InteractiveGallery(Gallery& gallery, int view, int language)
    : gallery_(gallery),
      view_(view),
      language_(language)
{}

int InteractiveGallery::Run(std::int64_t quitAfterMs)
{
    const auto& views = Gallery::Views();
    const bool mainView = views[static_cast<std::size_t>(view_)].window == Gallery::WindowKind::Main;
    main_ = static_cast<GalleryWindow*>(gallery_.CreateViewWindow(mainView ? view_ : 0, language_, uikit::NoWindow));
    if (!main_) return 1;
    main_->onKey = [this](GalleryWindow&, unsigned key, bool shift) { return OnKey(key, shift); };
    main_->onNotify = [this](GalleryWindow& w, uikit::Notification& msg) { return OnMainNotify(w, msg); };
    main_->onTimer = [this](GalleryWindow& w, std::uintptr_t id) { OnMainTimer(w, id); };
    main_->onFinal = [](GalleryWindow&) { uikit::MessageQueue::Get().PostQuitMessage(0); };
    main_->CenterWindow();
    main_->ShowWindow(true, true);
    if (!mainView) {
        int first = view_;
        uikit::MessageQueue::Get().InvokeAsync([this, first] { Navigate(first); });
    }
    if (quitAfterMs > 0)
        main_->SetTimer(QuitTimer, static_cast<unsigned>(std::min<std::int64_t>(quitAfterMs, 0x7FFFFFFF)));
    int code = uikit::MessageQueue::Get().Run();
    main_->onFinal = nullptr;
    delete main_;  // takes its window down if it is still there
    main_ = nullptr;
    return code;
}

void InteractiveGallery::Navigate(int view)
{
    const int count = static_cast<int>(Gallery::Views().size());
    pending_ = (view % count + count) % count;
    if (popup_) {
        popup_->Close(0);  // the loop below goes on once the modal loop has returned
        return;
    }
    while (pending_ >= 0) {
        int next = pending_;
        pending_ = -1;
        ShowViewNow(next);
    }
}

void InteractiveGallery::ShowViewNow(int view)
{
    view_ = view;
    const Gallery::View& v = Gallery::Views()[static_cast<std::size_t>(view)];
    if (v.window == Gallery::WindowKind::Main) {
        gallery_.ApplyMainView(*main_, view, language_);
        progress_ = v.extra == Gallery::Extra::Installing ? 45.0 : 0.0;
        if (v.extra == Gallery::Extra::Installing)
            main_->SetTimer(ProgressTimer, 200);
        else
            main_->KillTimer(ProgressTimer);
        panelOpen_ = v.unfolded;
        return;
    }
    uikit::WindowImplBase* popup = gallery_.CreateViewWindow(view, language_, main_->GetHWND());
    if (!popup) return;
    if (auto* box = dynamic_cast<GalleryMessageBox*>(popup)) {
        box->onKey = [this](GalleryMessageBox&, unsigned key, bool shift) { return OnKey(key, shift); };
    } else if (auto* launch = dynamic_cast<GalleryLaunchWnd*>(popup)) {
        launch->onKey = [this](GalleryLaunchWnd&, unsigned key, bool shift) { return OnKey(key, shift); };
    }
    popup_ = popup;
    popupResult_ = popup->ShowModal();  // the popup deletes itself
    popup_ = nullptr;
}

void InteractiveGallery::SetLanguage(int language)
{
    language_ = (language % LanguageTexts::LanguageCount + LanguageTexts::LanguageCount) % LanguageTexts::LanguageCount;
    Navigate(view_);
}

bool InteractiveGallery::OnKey(unsigned key, bool shift)
{
    switch (key) {
    case F2: Navigate(view_ + (shift ? -1 : 1)); return true;
    case F3: SetLanguage(language_ + (shift ? -1 : 1)); return true;
    case F5: SystemBoxFromWorker(); return true;
    case F7: Browse(); return true;
    default: return false;
    }
}

bool InteractiveGallery::OnMainNotify(GalleryWindow& window, uikit::Notification& msg)
{
    const std::wstring& name = NameOf(msg);
    if (msg.type == uikit::notify::Link) {
        if (name == L"license_link") TogglePanel(0);
        return false;
    }
    if (msg.type == uikit::notify::ItemSelect && name == L"language_combox") {
        language_ = static_cast<int>(msg.wParam);
        // Not inside the combo's own notification: its list is still closing.
        uikit::MessageQueue::Get().InvokeAsync([this] { Navigate(view_); });
        return false;
    }
    if (msg.type != uikit::notify::Click) return false;
    if (name == L"closebtn") {
        Navigate(Gallery::FindView("msgbox-cancel"));
        if (popupResult_ == 1) window.Close(0);
        return true;
    }
    if (name == L"install_setting") {
        TogglePanel(1);
        return true;
    }
    if (name == L"browser_btn") {
        Browse();
        return true;
    }
    if (name == L"install_btn") {
        Navigate(Gallery::FindView("installing"));
        progress_ = 0;
        return true;
    }
    if (name == L"start_app") {
        Navigate(Gallery::FindView("launch"));
        return true;
    }
    return false;
}

void InteractiveGallery::OnMainTimer(GalleryWindow& window, std::uintptr_t id)
{
    if (id == QuitTimer) {
        uikit::MessageQueue::Get().PostQuitMessage(0);
        return;
    }
    if (id != ProgressTimer) return;
    progress_ += 1.5;
    if (progress_ > 100) {
        window.KillTimer(ProgressTimer);
        Navigate(Gallery::FindView("finished"));
        return;
    }
    gallery_.SetProgress(window, progress_);
}

void InteractiveGallery::TogglePanel(int panel)
{
    auto* tabs = dynamic_cast<uikit::TabLayout*>(main_->GetPaintManager().FindControl(L"set_layout"));
    bool showing = tabs && tabs->GetCurSel() == panel;
    if (panelOpen_ && showing) {
        gallery_.ShowPanel(*main_, panel, false);
        panelOpen_ = false;
    } else {
        gallery_.ShowPanel(*main_, panel, true);
        panelOpen_ = true;
    }
}

void InteractiveGallery::Browse()
{
    uikit::Host* host = uikit::GetHost();
    std::wstring path;
    if (!host ||
        !host->BrowseForFolder(main_->GetNativeWindow(), L"",
                               uikit::bif::ReturnOnlyFsDirs | uikit::bif::EditBox | uikit::bif::NewDialogStyle, path))
        return;
    if (path.find(L"Veskarodin") == std::wstring::npos) {
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        path += L"Veskarodin";
    }
    if (uikit::Control* edit = main_->GetPaintManager().FindControl(L"install_file_path_edit")) edit->SetText(path);
}

void InteractiveGallery::SystemBoxFromWorker()
{
    // As the launch window's worker does: no owner, empty caption, OK; the windows keep running.
    std::wstring text = gallery_.Text(language_, L"message_page", L"ClickShortcutToLaunchText");
    std::thread([text] {
        if (uikit::Host* host = uikit::GetHost()) host->SystemMessageBox(nullptr, text, L"", uikit::mb::Ok);
    }).detach();
}

/*
 * Drives the gallery in live windows. Run makes the main window and spins the message queue, and
 * the keys and clicks it forwards reach OnKey and OnMainNotify, which defer view and language
 * changes through InvokeAsync. Main-window views replace the main window, while other views are
 * shown modally over it. PlayDownload and OnMainTimer fake the installation progress on the main
 * window's timer.
 */
#include "InteractiveGallery.h"

#include <algorithm>
#include <thread>

#include "GalleryLaunchWnd.h"
#include "GalleryMainWnd.h"
#include "GalleryMessageBox.h"
#include "src/FuntionImpl.h"
#include "src/LanguageIndex.h"
#include "uikit/Button.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/MessageQueue.h"
#include "uikit/Text.h"

namespace {

constexpr unsigned F2 = 0x71, F3 = 0x72, F5 = 0x74, F7 = 0x76;
// At 2 percent every 200 ms, the bar goes from 0 to 100 in 50 ticks, about 10 seconds.
constexpr unsigned ProgressStepMs = 200;
constexpr int ProgressStep = 2;

const std::wstring& NameOf(uikit::Notification& msg)
{
    static const std::wstring none;
    return msg.sender ? msg.sender->GetName() : none;
}

bool IsMainView(int view)
{
    return Gallery::Views()[static_cast<std::size_t>(view)].window == Gallery::WindowKind::Main;
}

}  // namespace

InteractiveGallery::InteractiveGallery(Gallery& gallery, int view, int language)
    : gallery_(gallery),
      view_(view),
      language_(language)
{}

int InteractiveGallery::Run(std::int64_t quitAfterMs)
{
    // A non-positive quitAfterMs sets no deadline; otherwise the deadline is fixed once here, and
    // each later main window gets a timer for whatever time remains.
    if (quitAfterMs > 0) {
        quitting_ = true;
        quitAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(quitAfterMs);
    }
    const int first = view_;
    // A popup view needs an owner, so the main window of view 0 is made first and the popup is
    // queued to show once the loop is running.
    if (!ReplaceMainWindow(IsMainView(first) ? first : 0)) return 1;
    if (!IsMainView(first)) uikit::MessageQueue::Get().InvokeAsync([this, first] { Navigate(first); });
    int code = uikit::MessageQueue::Get().Run();
    if (main_ != nullptr) Gallery::DisposeViewWindow(main_);  // takes its window down if it is still there
    main_ = nullptr;
    return code;
}

// A page is always reached from a fresh window, as the setup reaches it from its start.
bool InteractiveGallery::ReplaceMainWindow(int view)
{
    auto* window = static_cast<GalleryMainWnd*>(gallery_.CreateViewWindow(view, language_, uikit::NoWindow));
    if (window == nullptr) return false;
    window->onKey = [this](GalleryMainWnd&, unsigned key, bool shift) { return OnKey(key, shift); };
    window->onNotify = [this](GalleryMainWnd& w, uikit::Notification& msg) { return OnMainNotify(w, msg); };
    window->onTimer = [this](GalleryMainWnd& w, std::uintptr_t id) { OnMainTimer(w, id); };
    // A window closed by its own means ("Yes" of the close question) has deleted itself by now.
    window->onFinal = [this, window] {
        // main_ is cleared only while it still points at this window, so Run never disposes a
        // window that is already gone.
        if (main_ == window) main_ = nullptr;
        uikit::MessageQueue::Get().PostQuitMessage(0);
    };
    window->ShowWindow(true, true);
    if (quitting_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(quitAt_ - std::chrono::steady_clock::now());
        // The remaining time is clamped to 1..0x7FFFFFFF ms, so a deadline already passed fires at
        // once. For example, 5000 ms asked with 1200 ms spent leaves a 3800 ms timer.
        window->SetTimer(GalleryMainWnd::QuitTimer,
                         static_cast<unsigned>(std::clamp<std::int64_t>(left.count(), 1, 0x7FFFFFFF)));
    }
    GalleryMainWnd* old = main_;
    main_ = window;
    Gallery::DisposeViewWindow(old);
    return true;
}

void InteractiveGallery::Navigate(int view)
{
    const int count = static_cast<int>(Gallery::Views().size());
    pending_ = (view % count + count) % count;
    // Only the latest request is kept. Closing the popup makes ShowModal return in ShowViewNow,
    // and the loop of the Navigate call that showed the popup then picks up pending_.
    if (popup_) {
        popup_->Close(0);  // the loop below goes on once the modal loop has returned
        return;
    }
    // Each ShowViewNow may block in a modal loop while another Navigate sets pending_, so the loop
    // repeats until no view is left.
    while (pending_ >= 0) {
        int next = pending_;
        pending_ = -1;
        ShowViewNow(next);
    }
}

void InteractiveGallery::ShowViewNow(int view)
{
    view_ = view;
    if (IsMainView(view)) {
        ReplaceMainWindow(view);
        return;
    }
    uikit::WindowImplBase* popup = gallery_.CreateViewWindow(view, language_, main_->GetHWND());
    if (!popup) return;
    if (auto* box = dynamic_cast<GalleryMessageBox*>(popup)) {
        box->onKey = [this](GalleryMessageBox&, unsigned key, bool shift) { return OnKey(key, shift); };
    } else if (auto* launch = dynamic_cast<GalleryLaunchWnd*>(popup)) {
        launch->onKey = [this](GalleryLaunchWnd&, unsigned key, bool shift) { return OnKey(key, shift); };
    }
    // popup_ marks a modal loop in progress, so Navigate closes the popup instead of opening a
    // second one; popupResult_ keeps its close code for the close-question handler.
    popup_ = popup;
    popupResult_ = popup->ShowModal();  // the popup deletes itself
    popup_ = nullptr;
}

void InteractiveGallery::SetLanguage(int language)
{
    language_ = (language % LanguageCount + LanguageCount) % LanguageCount;
    if (popup_ == nullptr && IsMainView(view_)) {
        // The window's own switch, on the page it shows.
        main_->SelectLanguageInCombo(language_);
        // The window may settle on a different index than the one asked for, so the gallery
        // follows the window's own value.
        language_ = main_->languageIndex;
        return;
    }
    Navigate(view_);
}

bool InteractiveGallery::OnKey(unsigned key, bool shift)
{
    // Not inside the window's own key handling: a view may replace that window.
    auto later = [](auto action) { uikit::MessageQueue::Get().InvokeAsync(action); };
    switch (key) {
    case F2: later([this, shift] { Navigate(view_ + (shift ? -1 : 1)); }); return true;
    case F3: later([this, shift] { SetLanguage(language_ + (shift ? -1 : 1)); }); return true;
    case F5: SystemBoxFromWorker(); return true;
    case F7: later([this] { main_->BrowseInstallFolder(); }); return true;
    default: return false;
    }
}

bool InteractiveGallery::OnMainNotify(GalleryMainWnd& window, uikit::Notification& msg)
{
    const std::wstring& name = NameOf(msg);
    if (msg.type == uikit::notify::ItemSelect && name == L"language_combox") {
        language_ = static_cast<int>(msg.wParam);
        return false;
    }
    // The advice link would open the user's browser.
    if (msg.type == uikit::notify::Link) return msg.sender == window.text_fail_advice;
    if (msg.type != uikit::notify::Click) return false;
    // Unless closeMode is 1, the click shows the cancel box modally inside Navigate; once it
    // returns with "Yes" (result 1), the main window closes and ends the loop through onFinal.
    if (name == L"closebtn" && window.closeMode != 1) {
        uikit::MessageQueue::Get().InvokeAsync([this] {
            Navigate(Gallery::FindView("msgbox-cancel"));
            if (popupResult_ == 1 && main_ != nullptr) main_->Close(0);
        });
        return true;
    }
    if (name == L"install_btn") {
        PlayDownload();
        return true;
    }
    if (name == L"start_app") {
        // A visible retry text marks the failed page, where this button retries the download;
        // otherwise it opens the launch view.
        const bool failed = window.text_fail_retry != nullptr && window.text_fail_retry->IsVisible();
        if (failed)
            PlayDownload();
        else
            uikit::MessageQueue::Get().InvokeAsync([this] { Navigate(Gallery::FindView("launch")); });
        return true;
    }
    return false;
}

// The install page as Install shows it, with a download that fills the bar and reaches the end page.
void InteractiveGallery::PlayDownload()
{
    // view_ is set by hand because the page changes inside the same window rather than through
    // Navigate.
    view_ = Gallery::FindView("installing");
    Gallery::ShowMainPage(*main_, Gallery::Page::Installing);
    progress_ = 0;
    Gallery::SetProgress(*main_, progress_);
    main_->SetTimer(GalleryMainWnd::ProgressTimer, ProgressStepMs);
}

void InteractiveGallery::OnMainTimer(GalleryMainWnd& window, std::uintptr_t id)
{
    if (id == GalleryMainWnd::QuitTimer) {
        uikit::MessageQueue::Get().PostQuitMessage(0);
        return;
    }
    // Each tick adds 2 and the shown value is capped at 100; the tick that reaches 100 (the 50th)
    // stops the timer and shows the end page.
    progress_ += ProgressStep;
    Gallery::SetProgress(window, std::min(progress_, 100));
    if (progress_ < 100) return;
    window.KillTimer(GalleryMainWnd::ProgressTimer);
    view_ = Gallery::FindView("finished");
    Gallery::ShowEndPage(window);
}

void InteractiveGallery::SystemBoxFromWorker()
{
    // As the launch window's worker does: no owner, empty caption, OK; the windows keep running.
    std::wstring text;
    // The text is read on the UI thread and captured by value, so the worker needs nothing from
    // the gallery once it starts.
    FuntionImpl::GetLanguageText(text, L"message_page", L"ClickShortcutToLaunchText", language_);
    std::thread([text] {
        if (uikit::Host* host = uikit::GetHost()) host->SystemMessageBox(nullptr, text, L"", uikit::mb::Ok);
    }).detach();
}

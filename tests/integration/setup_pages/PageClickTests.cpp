// The setting page's clicks and links as a user makes them: the panel shown, the window's height,
// the Install button's state and the events, in order; closing; the failed page's Try again and
// its package link.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "PageWindow.h"
#include "app/CConfigure.h"
#include "app/MessageBoxWnd.h"
#include "platform/process.h"
#include "platform/service.h"
#include "uikit/Button.h"
#include "uikit/CheckBox.h"
#include "uikit/Edit.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/MessageQueue.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"

namespace {

using pagetest::PageWindow;
using setuptest::Hit;

// Window heights with the lower panel folded away and unfolded.
constexpr int Folded = 360;
constexpr int Unfolded = 560;
// Indices of set_layout's pages, compared with GetCurSel.
constexpr int LicencePanel = 0;
constexpr int SettingsPanel = 1;

// A step of a click-through: a click on a control, or on the link of a text.
struct Step {
    std::wstring name;
    // True when the click goes to a link inside a text control rather than to the control itself.
    bool link = false;
};
Step Link(const wchar_t* name)
{
    return {name, true};
}

// The hit a click on the settings button sends; several cases expect it more than once.
const Hit DownloadSetting{"DownloaderInfo00", "DownloadSetting", ""};

TEST(MainWindowPages, ClickThroughsShowTheirPanelHeightInstallButtonAndEvents)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int panel;
        int height;
        bool installEnabled;
        std::vector<Hit> events;
    };
    const Hit disagree{"DownloaderInfo00", "DisagreeTermsService", ""};
    // The agree hit is expected under the category "DownloaderInfo", not "DownloaderInfo00" as the
    // disagree hit is.
    const Hit agree{"DownloaderInfo", "AgreeProxy", ""};
    const std::vector<Hit> install = {{"DownloaderInfo00", "ClickInstall001", ""},
                                      {"Download", "2.DownStart", ""},
                                      {"Other", "ImprovementPlan", "Disabled"},
                                      {"Other", "SetLanguage", "English"}};
    // The same four install hits, with the improvement plan labelled "Enable" for the case that
    // ticks its checkbox first.
    std::vector<Hit> installImproving = install;
    installImproving[2].label = "Enable";
    // Each row's clicks toggle the fold: for example "settings three times" unfolds (560), folds
    // (360) and unfolds again (560), and DownloadSetting is expected only twice, for the two
    // clicks that unfold; the licence link toggles the same way but sends no event.
    const std::vector<Case> cases = {
        {"nothing", {}, SettingsPanel, Folded, true, {}},
        {"licence link", {Link(L"license_link")}, LicencePanel, Unfolded, true, {}},
        {"licence link twice", {Link(L"license_link"), Link(L"license_link")}, LicencePanel, Folded, true, {}},
        {"settings", {{L"install_setting"}}, SettingsPanel, Unfolded, true, {DownloadSetting}},
        {"settings twice",
         {{L"install_setting"}, {L"install_setting"}},
         SettingsPanel,
         Folded,
         true,
         {DownloadSetting}},
        {"settings three times",
         {{L"install_setting"}, {L"install_setting"}, {L"install_setting"}},
         SettingsPanel,
         Unfolded,
         true,
         {DownloadSetting, DownloadSetting}},
        {"licence, then settings",
         {Link(L"license_link"), {L"install_setting"}},
         SettingsPanel,
         Unfolded,
         true,
         {DownloadSetting}},
        // The settings button's flag is still set: the next click switches back without folding.
        {"settings, licence, settings",
         {{L"install_setting"}, Link(L"license_link"), {L"install_setting"}},
         SettingsPanel,
         Unfolded,
         true,
         {DownloadSetting, DownloadSetting}},
        {"settings, licence, licence",
         {{L"install_setting"}, Link(L"license_link"), Link(L"license_link")},
         LicencePanel,
         Folded,
         true,
         {DownloadSetting}},
        // The licence link's flag is set too: its second click folds the licence panel it shows.
        {"licence, settings, licence, licence",
         {Link(L"license_link"), {L"install_setting"}, Link(L"license_link"), Link(L"license_link")},
         LicencePanel,
         Folded,
         true,
         {DownloadSetting}},
        {"untick the licence", {{L"license_checkbox"}}, SettingsPanel, Folded, false, {disagree}},
        {"untick and tick",
         {{L"license_checkbox"}, {L"license_checkbox"}},
         SettingsPanel,
         Folded,
         true,
         {disagree, agree}},
        {"install", {{L"install_btn"}}, SettingsPanel, Folded, true, install},
        // The install start folds the window onto its install page.
        {"improvement plan ticked, install",
         {{L"install_setting"}, {L"agree_improvement_checkbox"}, {L"install_btn"}},
         SettingsPanel,
         Folded,
         true,
         [&] {
             // Settings hit first, from the click that shows the improvement checkbox, then the
             // four install hits.
             std::vector<Hit> e = {DownloadSetting};
             e.insert(e.end(), installImproving.begin(), installImproving.end());
             return e;
         }()},
        {"hide", {{L"minbtn"}}, SettingsPanel, Folded, true, {{"DownloaderInfo", "ClickHide", ""}}},
    };
    // A fresh window for each row, so the toggle flags of the settings button and licence link
    // start clear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWindow window;
        ASSERT_TRUE(window.created());
        for (const Step& step : c.steps) {
            // ASSERT ends the row if the control or link is not found, instead of checking a state
            // the clicks never reached.
            if (step.link)
                ASSERT_TRUE(window.clickLink(step.name));
            else
                ASSERT_TRUE(window.click(step.name));
        }
        EXPECT_EQ(window->set_layout->GetCurSel(), c.panel);
        EXPECT_EQ(window.height(), c.height);
        // Only the height changes with the fold; the width stays 650.
        EXPECT_EQ(window->GetWindowRect().Width(), 650);
        EXPECT_EQ(window->install_btn->IsEnabled(), c.installEnabled);
        // Compared in order, so an event sent twice or out of turn fails the row.
        EXPECT_EQ(window.events(), c.events);
    }
}

TEST(MainWindowPages, HideAndTheInstallPagesHideButtonMinimise)
{
    for (const wchar_t* button : {L"minbtn", L"install_minbtn"}) {
        PageWindow window;
        ASSERT_TRUE(window.created());
        // Page 0 holds minbtn and page 1 holds install_minbtn; the page is selected and laid out
        // before the click, so the button is on the shown page.
        window->main_tablayout->SelectItem(button == std::wstring(L"minbtn") ? 0 : 1);
        window.host().RunUntilIdle();
        ASSERT_TRUE(window.click(button));
        EXPECT_TRUE(window->IsMinimized()) << button;
    }
}

TEST(MainWindowPages, InstallSendsSetPathAndTheLanguageByItsEnglishName)
{
    struct Case {
        LanguageIndex language;
        std::wstring path;  // empty: the default folder stays
        const char* languageLabel;
        bool setPath;
    };
    const Case cases[] = {
        {0, L"", "English", false},
        {10, L"", "ChineseTrad", false},
        {19, L"D:\\Apps\\Veskarodin", "Czech", true},
        {25, L"", "English", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageLabel);
        PageWindow window;
        ASSERT_TRUE(window.created());
        // Set directly, so each row checks only how the install click labels SetLanguage; index 25
        // is expected to give "English", as index 0 does.
        window->languageIndex = c.language;
        // Only the row with a path changes the edit; the others keep the default folder.
        if (!c.path.empty()) window->install_file_path_edit->SetText(c.path);
        ASSERT_TRUE(window.click(L"install_btn"));
        std::vector<Hit> expected = {{"DownloaderInfo00", "ClickInstall001", ""},
                                     {"Download", "2.DownStart", ""},
                                     {"Other", "ImprovementPlan", "Disabled"},
                                     {"Other", "SetLanguage", c.languageLabel}};
        // SetPath is expected last, after SetLanguage, and only when the path was changed.
        if (c.setPath) expected.push_back({"Other", "SetPath", ""});
        EXPECT_EQ(window.events(), expected);
    }
}

MessageBoxWnd* OpenBox(uikit::HeadlessHost& host)
{
    // The first live window of the message box's class; its sink is cast to MessageBoxWnd, and
    // nullptr comes back when there is no such window or the cast fails.
    for (uikit::HeadlessWindow* w : host.Windows())
        if (w->ClassName() == L"MESSAGEBOX_UI_Frame" && !w->IsDestroyed())
            return dynamic_cast<MessageBoxWnd*>(&w->Sink());
    return nullptr;
}

TEST(MainWindowPages, CloseAsksDuringTheSetupAndQuitsOnTheEndPage)
{
    {
        SCOPED_TRACE("during the setup");
        PageWindow window;
        ASSERT_TRUE(window.created());
        bool asked = false;
        // Registered before the click so that the host's idle callback can find the box the close
        // opens and answer No; asked records whether a box was there at all.
        window.host().WhenIdle([&] {
            MessageBoxWnd* box = OpenBox(window.host());
            asked = box != nullptr;
            if (box != nullptr) window.host().Click(*box, L"btn_no");
        });
        ASSERT_TRUE(window.click(L"closebtn"));
        EXPECT_TRUE(asked);
        // Answering No keeps the window shown, posts no quit and sends only CloseDownloadWindow.
        EXPECT_TRUE(window->IsWindowVisible());
        EXPECT_FALSE(uikit::MessageQueue::Get().IsQuitPending());
        EXPECT_EQ(window.events(), (std::vector<Hit>{{"DownloaderInfo", "CloseDownloadWindow", ""}}));
    }
    {
        SCOPED_TRACE("on the end page");
        PageWindow window;
        ASSERT_TRUE(window.created());
        // With closeMode at 1, which the trace calls the end page, the close asks nothing: it
        // hides the window, posts the quit and sends Close before CloseInstallCompleteWindow.
        window->closeMode = 1;
        ASSERT_TRUE(window.click(L"closebtn"));
        EXPECT_EQ(OpenBox(window.host()), nullptr);
        EXPECT_FALSE(window->IsWindowVisible());
        EXPECT_TRUE(uikit::MessageQueue::Get().IsQuitPending());
        EXPECT_EQ(window.events(),
                  (std::vector<Hit>{{"CrashRate", "Close", ""}, {"DownloaderInfo", "CloseInstallCompleteWindow", ""}}));
        // Clears the quit so later tests do not start with one pending.
        uikit::MessageQueue::Get().Reset();
    }
}

TEST(MainWindowPages, TryAgainLabelsItsEventsFirstThenRetry)
{
    PageWindow window;
    ASSERT_TRUE(window.created());
    // Shows the failed page; the checks below give which parts it shows, with start_app relabelled
    // "Try again".
    window.showFailedPage();
    EXPECT_TRUE(window->text_fail_retry->IsVisible());
    EXPECT_TRUE(window->text_fail_advice->IsVisible());
    EXPECT_TRUE(window->img_warning->IsVisible());
    EXPECT_FALSE(window->text_startshortcut->IsVisible());
    EXPECT_TRUE(window->start_app->IsVisible());
    EXPECT_TRUE(window->start_app->IsEnabled());
    EXPECT_EQ(window->start_app->GetText(), L"Try again");

    // A value other than 0 first, so the reset to 0 by Try again can be seen.
    window->install_progress->SetValue(45);
    ASSERT_TRUE(window.click(L"start_app"));
    EXPECT_TRUE(window->retried);
    EXPECT_EQ(window->install_progress->GetValue(), 0);
    // After one retry, the second failed page and its Try again carry the label "Retry" instead of
    // "First".
    window.showFailedPage();
    ASSERT_TRUE(window.click(L"start_app"));
    EXPECT_EQ(window.events(), (std::vector<Hit>{{"Download", "8.DownFail", "First"},
                                                 {"Download", "8-1.ClickTryAgain", "First"},
                                                 {"Download", "8.DownFail", "Retry"},
                                                 {"Download", "8-1.ClickTryAgain", "Retry"}}));
}

// The browser the machine would open, as the shell is asked for it.
class RecordingProcesses : public platform::Processes {
public:
    // Every call goes through to the real processes except shellOpen, which only records the
    // target and reports success, so no browser is started.
    explicit RecordingProcesses(platform::Processes& real) : real_(real) {}
    platform::Win32Error start(const platform::StartRequest& request,
                               std::unique_ptr<platform::ProcessHandle>* started) override
    {
        return real_.start(request, started);
    }
    std::vector<platform::ProcessEntry> list() override { return real_.list(); }
    unsigned long currentId() override { return real_.currentId(); }
    bool shellOpen(const std::wstring& target, const std::wstring&) override
    {
        // opened_ is guarded by mutex_, so opened() can copy it while shellOpen records.
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(target);
        return true;
    }
    bool showInFileManager(const std::wstring& file) override { return real_.showInFileManager(file); }
    std::vector<std::wstring> opened()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    platform::Processes& real_;
    std::mutex mutex_;
    std::vector<std::wstring> opened_;
};

TEST(MainWindowPages, ThePackageLinkOpensTheUrlInUseOrTheFirstCandidateOfTheDownloadersKind)
{
    struct Case {
        const char* name;
        std::wstring inUse;
        int downloaderType;
        std::wstring opened;  // empty: nothing opens
    };
    // downloadUrls below is cdn, plain, other: types 1 and 3 expect plain, the first URL that is
    // not the CDN one; type 2 expects cdn, the first URL that is; type 4 expects nothing to open.
    const std::wstring plain = L"https://files.example.test/korvane.exe";
    const std::wstring cdn = L"https://cdn.example.test/korvane.exe";
    const std::vector<Case> cases = {
        {"url in use", L"http://127.0.0.1:9/in-use.exe", 2, L"http://127.0.0.1:9/in-use.exe"},
        {"type 1: first that is not a CDN url", L"", 1, plain},
        {"type 3: first that is not a CDN url", L"", 3, plain},
        {"type 2: first CDN url", L"", 2, cdn},
        {"another type", L"", 4, L""},
        {"url in use that is not a web address", L"file:///C:/Windows/notepad.exe", 1, L""},
    };
    // One recorder for all the rows, installed for the scope of the test.
    RecordingProcesses recording(platform::processes());
    platform::ScopedService<platform::Processes> browser(recording);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWindow window;
        ASSERT_TRUE(window.created());
        window->descriptor->Downloader_type = c.downloaderType;
        window->descriptor->downloadUrls = {cdn, plain, L"https://dl.example.test/other.exe"};
        // An empty string leaves no URL in use, so a candidate from downloadUrls is chosen.
        window->SetDownloadUrl(c.inUse);
        window.showFailedPage();
        // The recorder keeps targets from earlier rows, so only what this row adds is checked.
        const size_t before = recording.opened().size();
        ASSERT_TRUE(window.clickLink(L"text_fail_advice"));
        const std::vector<std::wstring> opened = recording.opened();
        if (c.opened.empty()) {
            EXPECT_EQ(opened.size(), before);
        } else {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back(), c.opened);
        }
        // The same two events are expected whether or not anything opens.
        EXPECT_EQ(window.events(), (std::vector<Hit>{{"Download", "8.DownFail", "First"},
                                                     {"Download", "8-2.ClickInstallLink", "First"}}));
    }
}

}  // namespace

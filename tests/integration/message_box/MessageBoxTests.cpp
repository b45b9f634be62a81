// The message box on the headless host with the skin archive: each kind's icon, texts and buttons
// against the language files; what each button answers, posts to the owner and whether it ends the
// process, the closing event first; a box that a worker thread asks for; and the real end of the
// process, seen from outside a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimulatorEndpoints.h"
#include "TestZip.h"
#include "WebLogTestWorld.h"
#include "app/MessageBoxWnd.h"
#include "platform/exit.h"
#include "platform/service.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Archive.h"
#include "uikit/Control.h"
#include "uikit/DialogBuilder.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/MessageQueue.h"
#include "uikit/ResourceRegistry.h"
#include "uikit/Utf.h"

// A child that ends through the box may leave the reporter's threads inside a request (that is
// what the bounds are for): what they hold at that moment is no leak of the box, whose objects the
// parent's own run checks. The leak checker asks this before its check at exit.
namespace {
volatile int childIsEnding = 0;
}  // namespace
extern "C" int __lsan_is_turned_off()
{
    return childIsEnding;
}

namespace {

constexpr int English = 0;
constexpr int Japanese = 1;
constexpr int Arabic = 8;
constexpr unsigned SkinId = 138;
constexpr unsigned NothingPosted = 0;

// The reporter's world for the whole process: its sender may outlive any one test.
struct ReporterWorld {
    wltest::FixedSystemInfo system;
    wltest::FixedMacNetwork network;
    wltest::TlsSimulator sim;
    bool child = false;
    bool stalled = false;  // its collect route never answers within the run
};

ReporterWorld* worldInstance = nullptr;

void AtExit()
{
    ReporterWorld& w = *worldInstance;
    if (w.child) {
        // The child's report to the parent: what reached the host, and that the handlers ran.
        for (const auto& hit : w.sim->recordsFor("collect"))
            std::fprintf(stderr, "hit %s/%s\n", hit.field("ec").c_str(), hit.field("ea").c_str());
        std::fprintf(stderr, "exit handlers ran\n");
    }
    // A stalled route would hold the stop until its answer is due.
    if (!w.stalled) w.sim->stop();
}

// The process-wide reporter is made here, against the simulator, so nothing goes to the real hosts.
// The exit handler is registered before the reporter's and so runs after the reporter's stop.
ReporterWorld& World(int collectDelayMs = 0, bool child = false)
{
    if (worldInstance) return *worldInstance;
    worldInstance = new ReporterWorld();
    worldInstance->child = child;
    platform::Service<platform::SystemInfo>::replace(&worldInstance->system);
    platform::Service<platform::Network>::replace(&worldInstance->network);
    worldInstance->stalled = collectDelayMs > 0;
    if (collectDelayMs > 0) {
        simulator::RouteScenario stalled;
        stalled.delayMs = collectDelayMs;
        worldInstance->sim->setRoute("collect", stalled);
    }
    std::atexit(AtExit);
    simulator::ScopedServiceEndpoints use(worldInstance->sim.endpoints());
    CEventReporter::getInstance();
    return *worldInstance;
}

std::size_t CloseHits()
{
    std::size_t n = 0;
    for (const auto& hit : World().sim->recordsFor("collect"))
        n += hit.field("ec") == "CrashRate" && hit.field("ea") == "Close" ? 1 : 0;
    return n;
}

// Stands in for the real end: records the call, how many closing events had arrived by then and
// which of the watched windows were still on screen.
class RecordingExit : public platform::ProcessExit {
public:
    int calls = 0;
    int code = -1;
    std::size_t closeHitsAtExit = 0;
    std::vector<uikit::WindowHandle> watched;
    std::size_t shownAtExit = 0;
    void exit(int exitCode) override
    {
        ++calls;
        code = exitCode;
        closeHitsAtExit = CloseHits();
        for (uikit::WindowHandle handle : watched) {
            uikit::CWindowWnd* window = uikit::CWindowWnd::FromHandle(handle);
            shownAtExit += window != nullptr && window->IsWindowVisible() ? 1 : 0;
        }
    }
};

// Stands in for the main window: keeps the program's messages and the restores it receives.
class OwnerWindow : public uikit::WindowImplBase {
public:
    std::vector<unsigned> posted;
    int restores = 0;

    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override
    {
        if (message >= uikit::msg::User) posted.push_back(message);
        if (message == uikit::msg::SysCommand && (wParam & 0xFFF0) == uikit::sc::Restore) ++restores;
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return L"transWnd.xml"; }
    const wchar_t* GetWindowClassName() const override { return L"OWNER_UI_Frame"; }
    unsigned GetResourceID() const override { return SkinId; }
};

MessageBoxWnd* OpenBox(uikit::HeadlessHost& host)
{
    for (uikit::HeadlessWindow* w : host.Windows())
        if (w->ClassName() == L"MESSAGEBOX_UI_Frame" && !w->IsDestroyed())
            return dynamic_cast<MessageBoxWnd*>(&w->Sink());
    return nullptr;
}

std::wstring LanguageText(const wchar_t* key, int language)
{
    std::wstring text;
    return *key ? FuntionImpl::GetLanguageText(text, L"message_page", key, language) : text;
}

enum class Press { Yes, No, CloseButton, Esc };

const char* NameOf(Press press)
{
    switch (press) {
    case Press::Yes: return "yes";
    case Press::No: return "no";
    case Press::CloseButton: return "close";
    default: return "Esc";
    }
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(World().sim.started()) << World().sim->lastError();
        owner_ = new OwnerWindow();
        ASSERT_NE(owner_->Create(uikit::NoWindow, L"owner", uikit::style::Frame, 0, 0, 0, 600, 400), uikit::NoWindow);
    }
    void TearDown() override
    {
        delete owner_;
        host_.RunUntilIdle();
    }

    struct Seen {
        bool pressed = false;
        int result = -1;
        std::vector<unsigned> posted;
    };

    // Shows a box over the owner, lets `inspect` look at it, then presses `press`. A box that the
    // press leaves open is closed: with Esc for a hidden button, by the test after the stand-in end
    // of the process.
    Seen Show(unsigned kind, int language, Press press, RecordingExit& exit,
              const std::function<void(MessageBoxWnd&)>& inspect = nullptr)
    {
        Seen seen;
        owner_->posted.clear();
        host_.WhenIdle([&] {
            MessageBoxWnd* box = OpenBox(host_);
            ASSERT_NE(box, nullptr);
            if (inspect) inspect(*box);
            exit.watched = {owner_->GetHWND(), box->GetHWND()};
            switch (press) {
            case Press::Yes: seen.pressed = host_.Click(*box, L"btn_yes"); break;
            case Press::No: seen.pressed = host_.Click(*box, L"btn_no"); break;
            case Press::CloseButton: seen.pressed = host_.Click(*box, L"closebtn"); break;
            case Press::Esc: seen.pressed = host_.PressKey(*box, uikit::key::Escape); break;
            }
            if (exit.calls > 0) {
                box->Close(0);  // hidden as the process would have ended: it takes no keys
            } else if (!seen.pressed) {
                host_.PressKey(*box, uikit::key::Escape);
            }
        });
        seen.result = RunMessageBox(owner_->GetHWND(), kind, language);
        host_.RunUntilIdle();
        seen.posted = owner_->posted;
        return seen;
    }

    uikit::HeadlessHost host_;
    OwnerWindow* owner_ = nullptr;
};

constexpr int Hidden = -1;  // the button is not shown: nothing to press
constexpr int Ends = -2;    // the process ends after the closing event

struct Outcome {
    int result;
    unsigned posted;
};

struct ButtonRow {
    unsigned kind;
    Outcome yes, no, close;
};

// Esc closes every kind with 0 and posts nothing.
const ButtonRow ButtonTable[] = {
    {Replace, {1, NothingPosted}, {2, NothingPosted}, {2, NothingPosted}},
    {MessageBoxPlain, {Ends, NothingPosted}, {2, NothingPosted}, {2, NothingPosted}},
    {Cancel, {Ends, NothingPosted}, {2, NothingPosted}, {2, NothingPosted}},
    {AppExist, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {PathError, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {MessageBoxDown, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {InstallRunTimeOut, {1, WM_DELETE_DOWNLOAD}, {Hidden, NothingPosted}, {2, WM_DELETE_DOWNLOAD}},
    {MD5Fail, {1, WM_DELETE_DOWNLOAD}, {Hidden, NothingPosted}, {2, WM_DELETE_DOWNLOAD}},
    {UrlFail, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {InternetFail, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {InternetTimeout, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {NoEnoughSpace, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
    {ClickShortcutToLaunch, {1, NothingPosted}, {Hidden, NothingPosted}, {2, NothingPosted}},
};

TEST_F(MessageBoxTest, EachKindAndButtonGivesItsResultItsMessageToTheOwnerOrTheEndOfTheProcess)
{
    for (int language : {English, Japanese}) {
        for (const ButtonRow& row : ButtonTable) {
            const std::pair<Press, Outcome> presses[] = {{Press::Yes, row.yes},
                                                         {Press::No, row.no},
                                                         {Press::CloseButton, row.close},
                                                         {Press::Esc, {0, NothingPosted}}};
            for (const auto& [press, expected] : presses) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << row.kind << ", " << NameOf(press) << ", language " << language);
                RecordingExit exit;
                platform::ScopedService<platform::ProcessExit> useExit(exit);
                const std::size_t closeHitsBefore = CloseHits();
                const int restoresBefore = owner_->restores;
                Seen seen = Show(row.kind, language, press, exit);

                EXPECT_EQ(owner_->restores, restoresBefore + 1) << "the owner is restored under the box";
                EXPECT_EQ(seen.pressed, expected.result != Hidden);
                if (expected.result == Ends) {
                    EXPECT_EQ(exit.calls, 1);
                    EXPECT_EQ(exit.code, 0);
                    EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1) << "the closing event went out first";
                    EXPECT_EQ(exit.shownAtExit, 0u) << "the box or its owner stayed on screen";
                    EXPECT_TRUE(seen.posted.empty());
                    owner_->ShowWindow(true);
                    continue;
                }
                EXPECT_EQ(exit.calls, 0);
                EXPECT_EQ(CloseHits(), closeHitsBefore);
                EXPECT_EQ(seen.result, expected.result == Hidden ? 0 : expected.result);
                const std::vector<unsigned> posted =
                    expected.posted == NothingPosted ? std::vector<unsigned>{} : std::vector<unsigned>{expected.posted};
                EXPECT_EQ(seen.posted, posted);
            }
        }
    }
}

struct TextRow {
    unsigned kind;
    const wchar_t* icon;  // nullptr: the layout's own
    const wchar_t* description;
    const wchar_t* question;
    const wchar_t* yes;
    const wchar_t* no;
    bool noShown;
};

constexpr const wchar_t* Help = L"skin\\message_help.png";
constexpr const wchar_t* Exclamation = L"skin\\message_exclamation.png";

const TextRow TextTable[] = {
    {Replace, Help, L"ReplaceDesText", L"ReplaceQueText", L"ReplaceText", L"CancelText", true},
    {MessageBoxPlain, nullptr, L"", L"", L"", L"", true},
    {Cancel, Help, L"CancelDesText", L"CancelQueText", L"YesText", L"NoText", true},
    {AppExist, Help, L"AppExistDesText", L"AppExistQueText", L"OkButtonText", L"NoText", false},
    {PathError, Exclamation, L"PathErrorDesText", L"", L"OkButtonText", L"", false},
    {InstallRunTimeOut, Exclamation, L"InstallRunTimeOutDesText", L"InstallRunTimeOutQueText", L"ConfirmText",
     L"CancelText", false},
    {MD5Fail, Exclamation, L"MD5FailDesText", L"MD5FailQueText", L"ConfirmText", L"CancelText", false},
    {UrlFail, Exclamation, L"UrlFailDexText", L"UrlFailQueText", L"ConfirmText", L"CancelText", false},
    {InternetFail, Exclamation, L"InternetFailDesText", L"InternetFailQueText", L"ConfirmText", L"CancelText", false},
    {InternetTimeout, Exclamation, L"InternetTimeoutDesText", L"InternetTimeoutQueText", L"ConfirmText", L"CancelText",
     false},
    {NoEnoughSpace, Exclamation, L"NoEnoughSpaceDesText", L"", L"OkButtonText", L"", false},
    {ClickShortcutToLaunch, Exclamation, L"ClickShortcutToLaunchText", L"", L"ConfirmText", L"", false},
};

// The four texts, the icon and the no button's visibility as a box shows them.
struct Face {
    std::wstring description, question, yes, no, icon;
    bool noShown = false;
    bool questionShown = false;

    static Face Of(uikit::WindowImplBase& window)
    {
        uikit::PaintManager& pm = window.GetPaintManager();
        Face f;
        f.description = pm.FindControl(L"msg_describe")->GetText();
        f.question = pm.FindControl(L"msg_question")->GetText();
        f.yes = pm.FindControl(L"btn_yes")->GetText();
        f.no = pm.FindControl(L"btn_no")->GetText();
        f.icon = pm.FindControl(L"iconimage")->GetBkImage();
        f.noShown = pm.FindControl(L"btn_no")->IsVisible();
        f.questionShown = pm.FindControl(L"msg_question")->IsVisible();
        return f;
    }
};

// A layout of the archive as built, untouched by any box.
std::unique_ptr<uikit::Control> Layout(const wchar_t* file)
{
    auto archive = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, SkinId);
    uikit::DialogBuilder builder;
    return archive ? builder.Create(file, archive.get()) : nullptr;
}

std::wstring TextIn(uikit::Control& root, const wchar_t* name)
{
    return root.FindControl(name)->GetText();
}

TEST_F(MessageBoxTest, EachKindShowsItsIconTextsAndButtonsFromTheLanguageFile)
{
    std::unique_ptr<uikit::Control> plain = Layout(L"MessageBox.xml");
    ASSERT_TRUE(plain);
    for (int language : {English, Japanese, Arabic}) {
        for (const TextRow& row : TextTable) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", language " << language);
            RecordingExit exit;
            platform::ScopedService<platform::ProcessExit> useExit(exit);
            Face face;
            Show(row.kind, language, Press::Esc, exit, [&](MessageBoxWnd& box) { face = Face::Of(box); });
            EXPECT_EQ(face.description, LanguageText(row.description, language));
            EXPECT_EQ(face.question, LanguageText(row.question, language));
            EXPECT_EQ(face.yes, LanguageText(row.yes, language));
            EXPECT_EQ(face.no, LanguageText(row.no, language));
            EXPECT_EQ(face.icon, row.icon ? std::wstring(row.icon) : plain->FindControl(L"iconimage")->GetBkImage());
            EXPECT_EQ(face.noShown, row.noShown);
            EXPECT_FALSE(face.questionShown);
            if (*row.description) {
                EXPECT_FALSE(face.description.empty()) << "the language file has the key";
            }
        }
    }
    // The texts differ between languages: each box read its own language's file.
    EXPECT_NE(LanguageText(L"CancelDesText", English), LanguageText(L"CancelDesText", Japanese));
}

TEST_F(MessageBoxTest, TheDownloadBoxAndABoxWithoutALanguageFileKeepTheirLayoutsTexts)
{
    const struct {
        unsigned kind;
        int language;
        const wchar_t* layout;
    } cases[] = {
        {MessageBoxDown, English, L"MessageBox_down.xml"},
        {MessageBoxDown, Japanese, L"MessageBox_down.xml"},
        {MD5Fail, 20, L"MessageBox.xml"},  // no language file has this index
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", language " << c.language);
        std::unique_ptr<uikit::Control> layout = Layout(c.layout);
        ASSERT_TRUE(layout);
        RecordingExit exit;
        platform::ScopedService<platform::ProcessExit> useExit(exit);
        Face face;
        Show(c.kind, c.language, Press::Esc, exit, [&](MessageBoxWnd& box) { face = Face::Of(box); });
        EXPECT_EQ(face.description, TextIn(*layout, L"msg_describe"));
        EXPECT_EQ(face.yes, TextIn(*layout, L"btn_yes"));
        EXPECT_EQ(face.no, TextIn(*layout, L"btn_no"));
        EXPECT_EQ(face.icon, layout->FindControl(L"iconimage")->GetBkImage());
        EXPECT_EQ(face.noShown, layout->FindControl(L"btn_no")->IsVisible());
        EXPECT_FALSE(face.yes.empty());
    }
}

// The skin with an English file whose message page has another name.
std::shared_ptr<const uikit::Archive> SkinWithoutMessagePage()
{
    auto real = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, SkinId);
    if (!real) return nullptr;
    std::vector<uikit_test::ZipEntry> entries;
    for (const std::string& name : real->EntryNames()) {
        std::vector<std::uint8_t> bytes;
        if (!real->Read(uikit::Utf8ToWide(name), bytes)) return nullptr;
        std::string data(bytes.begin(), bytes.end());
        if (name == "language/language_english.xml") {
            const std::string page = "\"message_page\"";
            std::size_t at = data.find(page);
            if (at == std::string::npos) return nullptr;
            data.replace(at, page.size(), "\"message_page_gone\"");
        }
        entries.push_back({name, data, true});
    }
    return uikit::Archive::OpenCopy(uikit_test::MakeZip(entries));
}

TEST_F(MessageBoxTest, WithoutTheMessagePageTheTextsAreEmptyAndTheNoButtonActs)
{
    auto skin = SkinWithoutMessagePage();
    ASSERT_TRUE(skin);
    uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, SkinId, skin);
    std::unique_ptr<uikit::Control> plain = Layout(L"MessageBox.xml");
    const struct {
        unsigned kind;
        Outcome no;
    } cases[] = {
        {InstallRunTimeOut, {1, WM_DELETE_DOWNLOAD}},
        {MD5Fail, {1, WM_DELETE_DOWNLOAD}},
        {UrlFail, {2, WM_QUIT_SETUP}},
        {InternetFail, {2, WM_QUIT_SETUP}},
        {InternetTimeout, {2, WM_QUIT_SETUP}},
        {PathError, {2, NothingPosted}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        RecordingExit exit;
        platform::ScopedService<platform::ProcessExit> useExit(exit);
        Face face;
        Seen seen = Show(c.kind, English, Press::No, exit, [&](MessageBoxWnd& box) { face = Face::Of(box); });
        EXPECT_TRUE(seen.pressed);
        EXPECT_EQ(seen.result, c.no.result);
        EXPECT_EQ(seen.posted,
                  c.no.posted == NothingPosted ? std::vector<unsigned>{} : std::vector<unsigned>{c.no.posted});
        EXPECT_EQ(face.description + face.question + face.yes + face.no, L"");
        EXPECT_EQ(face.icon, plain->FindControl(L"iconimage")->GetBkImage());
    }
    uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, SkinId, nullptr);
}

TEST_F(MessageBoxTest, ABoxOverAMinimisedOwnerBringsItBackAndKeepsItDisabledWhileOpen)
{
    owner_->SendMessage(uikit::msg::SysCommand, uikit::sc::Minimize, 0);
    ASSERT_TRUE(owner_->IsMinimized());
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    bool ownerMinimised = true, ownerEnabled = true;
    uikit::HeadlessWindow* native = nullptr;
    std::wstring title, className;
    Show(Replace, English, Press::Yes, exit, [&](MessageBoxWnd& box) {
        ownerMinimised = owner_->IsMinimized();
        ownerEnabled = host_.NativeOf(*owner_)->IsEnabled();
        native = host_.NativeOf(box);
        title = native->Title();
        className = native->ClassName();
    });
    EXPECT_FALSE(ownerMinimised);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(host_.NativeOf(*owner_)->IsEnabled());
    EXPECT_EQ(title, L"DOZIDEdaz");
    EXPECT_EQ(className, L"MESSAGEBOX_UI_Frame");
}

TEST_F(MessageBoxTest, ABoxAskedForByAWorkerRunsOnTheUiThreadAndAnswersTheWorker)
{
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    uikit::MessageQueue& queue = uikit::MessageQueue::Get();
    int workerResult = -1;
    std::thread worker([&] {
        workerResult = RunMessageBox(owner_->GetHWND(), MD5Fail, Japanese);
        queue.PostQuitMessage(0);
    });
    // Polled from the UI thread's idle time until the worker's box is there.
    constexpr int PollLimit = 20000;
    int polls = 0;
    std::thread::id boxThread;
    std::wstring yesText;
    std::function<void()> poll = [&] {
        if (MessageBoxWnd* box = OpenBox(host_)) {
            boxThread = std::this_thread::get_id();
            yesText = box->GetPaintManager().FindControl(L"btn_yes")->GetText();
            host_.Click(*box, L"btn_yes");
            return;
        }
        if (++polls == PollLimit) {
            ADD_FAILURE() << "no box appeared";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host_.WhenIdle(poll);
    };
    host_.WhenIdle(poll);
    queue.Run();
    worker.join();
    EXPECT_EQ(workerResult, 1);
    EXPECT_EQ(boxThread, std::this_thread::get_id());
    EXPECT_EQ(yesText, LanguageText(L"ConfirmText", Japanese));
    EXPECT_EQ(owner_->posted, std::vector<unsigned>{WM_DELETE_DOWNLOAD});
}

// In a child process: a box of `kind` whose "Yes" is clicked; the real end of the process follows.
void ClickYesInAChild(unsigned kind, int collectDelayMs)
{
    childIsEnding = 1;
    ReporterWorld& world = World(collectDelayMs, true);
    // With a live host the reporter's own first hit is out before the box, so the closing event
    // does not queue behind it.
    if (collectDelayMs == 0) world.sim->waitForRecords("collect", 1, wltest::Patience);
    static uikit::HeadlessHost* const host = new uikit::HeadlessHost();
    host->WhenIdle([] {
        if (MessageBoxWnd* box = OpenBox(*host)) host->Click(*box, L"btn_yes");
    });
    RunMessageBox(uikit::NoWindow, kind, English);
    std::fprintf(stderr, "the box returned\n");
    std::_Exit(3);
}

void UseChildProcesses()
{
#ifdef GTEST_FLAG_SET
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
#endif
}

TEST(MessageBoxProcessEnd, YesOfTheCloseQuestionsEndsTheProcessWithCodeZeroAfterTheClosingEvent)
{
    UseChildProcesses();
    const char* closingEventThenHandlers = "hit CrashRate/Close\n(.|\n)*exit handlers ran";
    EXPECT_EXIT(ClickYesInAChild(Cancel, 0), ::testing::ExitedWithCode(0), closingEventThenHandlers);
    EXPECT_EXIT(ClickYesInAChild(MessageBoxPlain, 0), ::testing::ExitedWithCode(0), closingEventThenHandlers);
}

TEST(MessageBoxProcessEnd, AnAnalyticsHostThatNeverAnswersDoesNotKeepTheProcessAlive)
{
    UseChildProcesses();
    constexpr int NeverWithinTheTest = 3600 * 1000;
    EXPECT_EXIT(ClickYesInAChild(Cancel, NeverWithinTheTest), ::testing::ExitedWithCode(0), "exit handlers ran");
}

}  // namespace

// The launch window with the Win32 host: a product that starts is followed by the closing event and
// the end of the process; one that does not start by the system's message box, owned by no window,
// with the hint in the user's language, and the end once the user confirms it. No close but the
// worker's takes the card down.
#include <gtest/gtest.h>

#include <windows.h>
// The kit's PostMessage and SendMessage are its own; the system's are called by their W names here.
#undef PostMessage
#undef SendMessage

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "SimulatorEndpoints.h"
#include "UniqueTag.h"
#include "WebLogTestWorld.h"
#include "app/CAlientWnd.h"
#include "platform/exit.h"
#include "platform/folders.h"
#include "platform/service.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/MessageQueue.h"
#include "uikit/Win32Host.h"

namespace {

constexpr int Japanese = 1;
constexpr int MessageTextId = 0xFFFF;  // the text of a system message box
constexpr wchar_t CardClass[] = L"CALIENTWND_UI_Frame";

struct ReporterWorld {
    wltest::FixedSystemInfo system;
    wltest::FixedMacNetwork network;
    wltest::TlsSimulator sim;
};

ReporterWorld& World()
{
    static ReporterWorld* const world = [] {
        auto* w = new ReporterWorld();
        platform::Service<platform::SystemInfo>::replace(&w->system);
        platform::Service<platform::Network>::replace(&w->network);
        simulator::ScopedServiceEndpoints use(w->sim.endpoints());
        CEventReporter::getInstance();
        return w;
    }();
    return *world;
}

std::size_t CloseHits()
{
    std::size_t n = 0;
    for (const auto& hit : World().sim->recordsFor("collect"))
        n += hit.field("ec") == "CrashRate" && hit.field("ea") == "Close" ? 1 : 0;
    return n;
}

class RecordingExit : public platform::ProcessExit {
public:
    std::atomic<int> calls{0};
    int code = -1;
    std::size_t closeHitsAtExit = 0;
    bool cardShownAtExit = false;
    void exit(int exitCode) override
    {
        code = exitCode;
        closeHitsAtExit = CloseHits();
        HWND card = FindWindowW(CardClass, nullptr);
        cardShownAtExit = card != nullptr && IsWindowVisible(card);
        ++calls;
    }
};

BOOL CALLBACK FindOwnDialog(HWND hwnd, LPARAM data)
{
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (std::wstring(name) == L"#32770" && process == GetCurrentProcessId() && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(data) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND OwnDialog()
{
    HWND found = nullptr;
    EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring TextOf(HWND hwnd)
{
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

std::filesystem::path BesideTheTest(const wchar_t* name)
{
    const std::wstring self = platform::knownFolders().modulePath();
    return std::filesystem::path(self.substr(0, self.rfind(L'\\') + 1) + name);
}

class LaunchWindowWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(World().sim.started()) << World().sim->lastError();
        host_ = uikit::Win32Host::Create();
        ASSERT_TRUE(host_);
        folder_ = std::filesystem::path(platform::knownFolders().temp() + L"launch-" + testsupport::uniqueTag()) /
                  L"Veskarodin Korvane";
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_.parent_path(), ignored);
    }

    // The card for the test product, in the folder of an installed product.
    CAlientWnd* CardForTheProduct(int waitSeconds)
    {
        std::filesystem::copy_file(BesideTheTest(L"launch_product_probe.exe"), folder_ / L"Korvane.exe");
        return new CAlientWnd(L"\"" + (folder_ / L"Korvane.exe").wstring() + L"\"", L"2.5.0.17", L"Veskarodin Korvane",
                              waitSeconds, Japanese);
    }

    // Runs the window modally while `watch` runs on a thread of its own; the window, while it is
    // there, is closed once the process would have ended, so that the loop returns.
    void Run(CAlientWnd* window, RecordingExit& exit, const std::function<void()>& watch)
    {
        std::thread watcher([&] {
            watch();
            const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
            while (exit.calls == 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (FindWindowW(CardClass, nullptr) != nullptr)
                uikit::MessageQueue::Get().InvokeAsync([window] { window->Close(0); });
        });
        window->ShowModalWnd(uikit::NoWindow);
        watcher.join();
    }

    std::unique_ptr<uikit::Win32Host> host_;
    std::filesystem::path folder_;
};

TEST_F(LaunchWindowWin32Test, AStartedProductIsFollowedByTheClosingEventAndTheEnd)
{
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    const std::size_t closeHitsBefore = CloseHits();
    Run(CardForTheProduct(0), exit, [] {});

    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1);
    EXPECT_FALSE(exit.cardShownAtExit) << "the card stayed on screen while the closing event went out";
    std::string startedIn;
    const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
    while (startedIn.empty() && std::chrono::steady_clock::now() < giveUp) {
        std::ifstream in(folder_ / L"cwd.txt", std::ios::binary);
        std::ostringstream text;
        if (in && (text << in.rdbuf())) startedIn = text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(startedIn.empty()) << "the product did not start";
}

// Esc, Alt+F4, the system close and a WM_CLOSE from outside leave the card up: a card closed early
// would leave the setup running unseen, with the worker's end posted to a window that is gone.
TEST_F(LaunchWindowWin32Test, EscAltF4AndTheSystemCloseLeaveTheCardUpUntilTheWorkerEndsTheProcess)
{
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    const std::size_t closeHitsBefore = CloseHits();
    std::atomic<int> upAfterTheCloses{-1};
    Run(CardForTheProduct(2), exit, [&upAfterTheCloses] {
        HWND card = nullptr;
        const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
        while ((card = FindWindowW(CardClass, nullptr)) == nullptr && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (card == nullptr) return;
        SendMessageW(card, WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageW(card, WM_SYSKEYDOWN, VK_F4, 1 << 29);  // with Alt held
        SendMessageW(card, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageW(card, WM_CLOSE, 0, 0);
        // After whatever the closes queued on the window's own thread.
        uikit::MessageQueue::Get().InvokeAsync(
            [&upAfterTheCloses, card] { upAfterTheCloses = IsWindow(card) ? 1 : 0; });
    });

    EXPECT_EQ(upAfterTheCloses, 1) << "a close took the card down";
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1);
}

TEST_F(LaunchWindowWin32Test, AProductThatDoesNotStartGetsTheSystemBoxInTheUsersLanguageThenTheEnd)
{
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    const std::size_t closeHitsBefore = CloseHits();
    auto* window = new CAlientWnd(L"\"" + (folder_ / L"Missing.exe").wstring() + L"\"", L"2.5.0.17",
                                  L"Veskarodin Korvane", 3, Japanese);
    std::wstring shown, caption;
    HWND owner = reinterpret_cast<HWND>(1);
    int exitCallsWhileOpen = -1;
    Run(window, exit, [&] {
        HWND box = nullptr;
        const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
        while ((box = OwnDialog()) == nullptr && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (box == nullptr) return;
        shown = TextOf(GetDlgItem(box, MessageTextId));
        caption = TextOf(box);
        owner = GetWindow(box, GW_OWNER);
        exitCallsWhileOpen = exit.calls;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });

    std::wstring hint;
    FuntionImpl::GetLanguageText(hint, L"message_page", L"ClickShortcutToLaunchText", Japanese);
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(shown, hint);
    EXPECT_EQ(caption, L"");
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(exitCallsWhileOpen, 0) << "the end waits for the user";
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1);
}

}  // namespace

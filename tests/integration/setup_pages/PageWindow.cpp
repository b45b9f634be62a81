/*
 * Implements the page-test window helper on a headless host. A click goes through the host and
 * then drains the UI queue. A link is found by moving the mouse over the text's rectangle until
 * the cursor becomes a hand. A test's usage events are cut from the simulator's full hit list
 * between two numbered marker events. startEvents and events share mark_: each events call sends a
 * new marker, returns what lies between the previous marker and it (minus the install run's
 * reports), and makes the new marker the start of the next stretch.
 */
#include "PageWindow.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "src/CEventReporter.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/TabLayout.h"

namespace pagetest {

namespace {

constexpr const char* MarkCategory = "PageTest";
// The scan samples every third pixel in both directions, so a link narrower or shorter than this
// can fall between the sampled points and be missed.
constexpr int LinkScanStep = 3;

// Queues a marker behind everything queued before it and waits until the simulator has it.
bool SendMark(int number)
{
    // The number makes every marker's action distinct, so the start and end of a stretch can be
    // told apart in the hit list.
    const std::string action = "Mark" + std::to_string(number);
    CEventReporter::getInstance()->sendEvent(MarkCategory, action.c_str(), "", false);
    return setuptest::SetupWorld::get().waitForHit(MarkCategory, action);
}

int NextMark()
{
    // One counter for the whole process, shared by every PageWindow, so markers never repeat
    // across windows or tests; the first call returns 1.
    static int mark = 0;
    return ++mark;
}

// Install and Try again start a real installation run; what it reports is the install thread's,
// not the page's.
bool SentByTheInstallRun(const setuptest::Hit& hit)
{
    static const std::set<std::string> actions = {
        "BeginDownload001",   "DownloaderFailed",    "3.Downloading...", "4.DownFinsh",   "DownErrorCode",
        "DownloadSuccess001", "BeginInstall001",     "5.ProgramInstall", "InstallFailed", "InstallFinish001",
        "6.ProgramFinsh",     "InstalllProgramTime", "UrlUsed",          "DownloadSpeed", "TotalRequestTimes",
        "DownloadRateMin",    "DownloadRateMax",     "NoDownloadSpeed",  "3.CDNStatus",   "3.CDNRAY"};
    // The DownloadTime and GetSize categories are dropped whole, and the listed actions are
    // dropped under any category.
    return hit.category == "DownloadTime" || hit.category == "GetSize" || actions.count(hit.action) > 0;
}

}  // namespace

PageWindow::PageWindow()
{
    startEvents();
}

bool PageWindow::click(const std::wstring& name)
{
    const bool clicked = host().Click(*window_, name);
    host().RunUntilIdle();
    return clicked;
}

bool PageWindow::clickLink(const std::wstring& name)
{
    const uikit::Rect rect = host().ControlRect(*window_, name);
    uikit::HeadlessWindow* native = host().NativeOf(*window_);
    if (native == nullptr) return false;
    // Starts one pixel inside each edge and steps by LinkScanStep, row by row; for left 10 and
    // right 20 it tries x = 11, 14 and 17.
    for (int y = rect.top + 1; y < rect.bottom; y += LinkScanStep) {
        for (int x = rect.left + 1; x < rect.right; x += LinkScanStep) {
            host().MouseMove(*window_, {x, y});
            if (native->Cursor() == uikit::CursorKind::Hand) {
                const bool clicked = host().ClickAt(*window_, {x, y});
                host().RunUntilIdle();
                return clicked;
            }
        }
    }
    return false;
}

void PageWindow::startEvents()
{
    mark_ = NextMark();
    EXPECT_TRUE(SendMark(mark_));
}

std::vector<setuptest::Hit> PageWindow::events()
{
    const int end = NextMark();
    EXPECT_TRUE(SendMark(end));
    const std::string begin = "Mark" + std::to_string(mark_);
    const std::string last = "Mark" + std::to_string(end);
    std::vector<setuptest::Hit> out;
    bool inside = false;
    for (const setuptest::Hit& hit : setuptest::SetupWorld::get().hits()) {
        if (hit.category == MarkCategory && hit.action == begin) {
            inside = true;
            continue;
        }
        if (hit.category == MarkCategory && hit.action == last) break;
        // Hits before the begin marker are skipped. If that marker is never found, the result
        // stays empty.
        if (inside && !SentByTheInstallRun(hit)) out.push_back(hit);
    }
    // The end marker becomes the next begin, so consecutive stretches neither overlap nor leave
    // gaps.
    mark_ = end;
    return out;
}

void PageWindow::showFailedPage()
{
    window_->main_tablayout->SelectItem(0);
    window_->page_layout->SelectItem(1);
    window_->ShowDownloadFailed();
    host().RunUntilIdle();
}

}  // namespace pagetest

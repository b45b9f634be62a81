// The install page's progress as the install thread reports it: the bar and its text for both kinds
// of downloader, a total of 0 and negative values, many reports shown by one update, and a real
// download on a loopback server feeding the window from its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PageWindow.h"
#include "TestHttpServer.h"
#include "app/CConfigure.h"
#include "platform/files.h"
#include "src/DownLoadImpl.h"
#include "uikit/Label.h"
#include "uikit/Progress.h"

namespace {

using pagetest::PageWindow;

std::wstring ShownText(const std::wstring& format, double percent)
{
    wchar_t text[512];
    const int n = std::swprintf(text, 512, format.c_str(), percent);
    return n < 0 ? std::wstring() : std::wstring(text, static_cast<size_t>(n));
}

// As the download driver calls it: on a thread of its own.
void ReportFromAnotherThread(InstallUIMainWnd& window, std::int64_t downloaded, std::int64_t total)
{
    std::thread([&] { window.UpdateDownloadProgress(downloaded, total, 0); }).join();
}

TEST(MainWindowProgress, BarAndTextFollowTheDownloadersShareOfTheBar)
{
    struct Case {
        int downloaderType;
        std::int64_t downloaded, total;
        int bar;
        double shown;
    };
    const Case cases[] = {
        {3, 0, 100, 10, 10.0},  {3, 50, 100, 50, 50.0},  {3, 100, 100, 90, 90.0}, {1, 0, 100, 0, 0.0},
        {1, 50, 100, 45, 45.0}, {1, 100, 100, 90, 90.0}, {2, 1, 3, 30, 30.0},     {1, 0, 0, 0, 0.0},
        {3, 0, 0, 0, 0.0},      {1, 5, 0, 0, 0.0},       {1, -50, 100, 0, 0.0},   {3, -50, 100, 0, 0.0},
        {3, -10, 100, 2, 2.0},  {1, 50, -100, 0, 0.0},
    };
    PageWindow window;
    ASSERT_TRUE(window.created());
    ASSERT_FALSE(window->installLabelFormat.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downloaderType) + ": " + std::to_string(c.downloaded) + " of " +
                     std::to_string(c.total));
        window->descriptor->Downloader_type = c.downloaderType;
        window->install_progress->SetValue(77);
        ReportFromAnotherThread(*window, c.downloaded, c.total);
        window.host().RunUntilIdle();
        EXPECT_EQ(window->install_progress->GetValue(), c.bar);
        EXPECT_EQ(window->install_label->GetText(), ShownText(window->installLabelFormat, c.shown));
    }
}

TEST(MainWindowProgress, ManyReportsBeforeThePageUpdatesAreShownByOneUpdate)
{
    PageWindow window;
    ASSERT_TRUE(window.created());
    window->descriptor->Downloader_type = 1;
    std::thread([&] {
        for (int i = 0; i <= 1000; ++i) window->UpdateDownloadProgress(i, 1000, 0);
    }).join();
    EXPECT_LE(window.host().RunUntilIdle(), 2);
    EXPECT_EQ(window->install_progress->GetValue(), 90);
}

// Hands the driver's reports on to the window and keeps the last one.
class LastReport : public IDownloadProgressSink {
public:
    explicit LastReport(InstallUIMainWnd& window) : window_(window) {}
    void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, int reserved) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            downloaded_ = downloaded;
            total_ = total;
            ++count_;
        }
        window_.UpdateDownloadProgress(downloaded, total, reserved);
    }
    // The percentage of the last report with the whole bar for the download, and the number of reports.
    float lastPercent(int& count)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = count_;
        return static_cast<float>(downloaded_) / static_cast<float>(total_) * 90.0f;
    }

private:
    InstallUIMainWnd& window_;
    std::mutex mutex_;
    std::int64_t downloaded_ = 0;
    std::int64_t total_ = 0;
    int count_ = 0;
};

TEST(MainWindowProgress, ARealDownloadFeedsTheBarFromTheInstallThread)
{
    constexpr std::uint64_t Size = 6u << 20;
    testsupport::TestHttpServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    server.addGenerated("/korvane.exe", Size, 5);

    PageWindow window;
    ASSERT_TRUE(window.created());
    window->descriptor->Downloader_type = 1;
    const std::wstring folder = L"C:\\Users\\Public\\PageProgress";
    platform::fileSystem().createDirectoryTree(folder);
    const std::wstring local = folder + L"\\korvane.exe";
    platform::fileSystem().deleteFile(local);
    platform::fileSystem().deleteFile(local + L".xml");

    LastReport reports(*window);
    InstallMainWndPtr.store(&reports);
    std::atomic<bool> done{false};
    int result = 0;
    const std::string url = server.url("/korvane.exe");
    std::thread install([&] {
        CDownLoadImpl driver;
        result = driver.SuperDownloadFile(std::wstring(url.begin(), url.end()).c_str(), local.c_str(), L"");
        done = true;
    });
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + setuptest::Patience;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        window.host().RunUntilIdle();
        if (seen.empty() || seen.back() != window->install_progress->GetValue())
            seen.push_back(window->install_progress->GetValue());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    install.join();
    InstallMainWndPtr.store(nullptr);
    window.host().RunUntilIdle();

    // The driver's last report need not be the last byte: the page shows whatever it was.
    EXPECT_EQ(result, DownloadComplete);
    int reportCount = 0;
    const float lastPercent = reports.lastPercent(reportCount);
    EXPECT_GT(reportCount, 0);
    EXPECT_GT(lastPercent, 0.0f);
    EXPECT_EQ(window->install_progress->GetValue(), static_cast<int>(lastPercent));
    EXPECT_EQ(window->install_label->GetText(), ShownText(window->installLabelFormat, lastPercent));
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]) << "step " << i;
}

}  // namespace

// The second brand's install thread: what it clears before downloading (a download survives only
// with a resume marker that vouches for it, never with the embedded descriptor), what it then asks
// of the server, and its single download attempt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "InstallThreadWorld.h"
#include "RunLogCapture.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/RunningDownload.h"
#include "platform/files.h"
#include "platform/folders.h"

// Exposes RunningDownload::Reset so each test starts without download state left by an earlier
// one.
class RunningDownloadTestAccess {
public:
    static void Reset() { RunningDownload::Reset(); }
};

namespace {

using installtest::InstallRunFixture;
using installtest::RunOutcome;
using installtest::Signature;
using setuptest::Hit;
using setuptest::SetupWorld;

const std::wstring Md5 = L"0123456789abcdef0123456789abcdef";
const std::string GoodMarker = "1.0.0.0###0123456789ABCDEF0123456789ABCDEF";

bool exists(const std::string& hostPath)
{
    return std::filesystem::exists(hostPath);
}

void writeText(const std::string& hostPath, const std::string& text)
{
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out << text;
}

// The log that RunLogCapture watches, in the temp known folder.
std::string logFile()
{
    return platform::fileSystem().hostPath(platform::knownFolders().temp() + L"install-thread.log");
}

std::string readAll(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MireldaInstallThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears recorded hits and the running-download state, so one test does not see another's.
        SetupWorld::get().services().clearRecords();
        RunningDownloadTestAccess::Reset();
    }

    // The first candidate off a CDN, without a speed test.
    void describe(const std::string& path, const std::wstring& version = L"1.0.0.0")
    {
        run_.describe(path, Md5, version);
        run_.window().descriptor->Downloader_type = 1;
    }

    void clearDownload()
    {
        // Removes the download, its .xml task file and its .db marker, so the next case or test
        // starts empty.
        for (const char* suffix : {"", ".xml", ".db"}) std::filesystem::remove(run_.hostLocalPath() + suffix);
    }

    // The ranged GETs the run asked for.
    std::vector<std::string> ranges(const std::string& path)
    {
        std::vector<std::string> out;
        // Only GETs that carry a Range header count, in the order the server recorded them.
        for (const testsupport::HttpRecord& r : run_.server().requestsFor(path))
            if (r.method == "GET" && r.hasRange) out.push_back(r.range);
        return out;
    }

    InstallRunFixture run_;
};

TEST_F(MireldaInstallThread, KeepsOnlyADownloadItsMarkerVouchesForAndDropsATaskFileWithoutItsDownload)
{
    const struct {
        const char* name;
        bool download, taskFile;
        const char* marker;  // null: none
        const wchar_t* version;
        bool embedded;
        bool downloadLeft, taskFileLeft;
    } cases[] = {
        {"partial download and task file, no marker", true, true, nullptr, L"1.0.0.0", false, false, false},
        {"partial download alone, no marker", true, false, nullptr, L"1.0.0.0", false, false, false},
        {"task file without its download, no marker", false, true, nullptr, L"1.0.0.0", false, false, false},
        {"task file without its download, a vouching marker", false, true, GoodMarker.c_str(), L"1.0.0.0", false, false,
         false},
        {"both, a vouching marker", true, true, GoodMarker.c_str(), L"1.0.0.0", false, true, true},
        {"both, a marker of another version", true, true, GoodMarker.c_str(), L"1.0.0.1", false, false, false},
        {"both, a marker of another MD5", true, true, "1.0.0.0###ffffffffffffffffffffffffffffffff", L"1.0.0.0", false,
         false, false},
        {"both, a vouching marker, the embedded descriptor", true, true, GoodMarker.c_str(), L"1.0.0.0", true, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No such file on the server: the run ends after the clean-up, before anything is written.
        describe("/gone.exe", c.version);
        // A loadSource of File is the embedded descriptor, which keeps nothing even when a
        // vouching marker is present.
        if (c.embedded) run_.window().descriptor->loadSource = CConfigure::File;
        const std::string local = run_.hostLocalPath();
        if (c.download) writeText(local, "partial");
        if (c.taskFile) writeText(local + ".xml", "<TaskInfo/>");
        if (c.marker) writeText(local + ".db", c.marker);
        testsupport::RunLogCapture log(logFile());

        const RunOutcome outcome = run_.run();
        // The result is -1 because /gone.exe is not served.
        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(exists(local), c.downloadLeft);
        EXPECT_EQ(exists(local + ".xml"), c.taskFileLeft);
        EXPECT_FALSE(exists(local + ".db"));
        EXPECT_EQ(log.contains(" Configure Load From File, clearAppData Before Download! "), c.embedded);
        clearDownload();
    }
}

TEST_F(MireldaInstallThread, ResumesACompleteVouchedDownloadAndStartsAnyOtherFromTheFirstByte)
{
    const std::string served = platform::fileSystem().hostPath(platform::knownFolders().temp() + L"mirelda-served.exe");
    std::string whyNot;
    std::filesystem::remove(served);
    // Skips the test when the machine cannot sign a program.
    if (!installtest::writeProgram(Signature::Good, served, &whyNot)) GTEST_SKIP() << whyNot;
    const std::wstring md5 = installtest::md5Of(served);
    run_.server().addFile("/MireldaSetup.exe", served);

    // Each run describes the window afresh and clears the server's records, so ranges reports only
    // that run's GETs.
    const auto runOnce = [&]() {
        run_.describe("/MireldaSetup.exe", md5);
        run_.window().descriptor->Downloader_type = 1;
        run_.server().clearRequests();
        return run_.run();
    };
    // Called only to learn localPath before the first run.
    describe("/MireldaSetup.exe");
    const std::string local = run_.hostLocalPath();
    clearDownload();
    // Built from the served file's actual MD5, in the form the check writes after a good download.
    const std::string marker = "1.0.0.0###" + std::string(md5.begin(), md5.end());

    // Nothing on disk: every range from the start; the check leaves its marker.
    EXPECT_EQ(runOnce().result, 1);
    std::vector<std::string> asked = ranges("/MireldaSetup.exe");
    ASSERT_FALSE(asked.empty());
    // rfind at position 0 checks that the first range begins with bytes=0-.
    EXPECT_EQ(asked.front().rfind("bytes=0-", 0), 0u) << asked.front();
    EXPECT_EQ(readAll(local + ".db"), marker);

    // The marker vouches: the task file says all is there, nothing is fetched, the marker is new.
    std::filesystem::last_write_time(local + ".db",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto before = std::filesystem::last_write_time(local + ".db");
    EXPECT_EQ(runOnce().result, 1);
    EXPECT_TRUE(ranges("/MireldaSetup.exe").empty());
    EXPECT_EQ(readAll(local + ".db"), marker);
    EXPECT_NE(std::filesystem::last_write_time(local + ".db"), before);

    // Without the marker the same files are dropped and fetched again.
    std::filesystem::remove(local + ".db");
    EXPECT_EQ(runOnce().result, 1);
    asked = ranges("/MireldaSetup.exe");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().rfind("bytes=0-", 0), 0u) << asked.front();
    clearDownload();
}

TEST_F(MireldaInstallThread, AFailedDownloadGetsOneAttemptAndNoAutomaticRetry)
{
    // The server lacks this file, so the single attempt fails and the only box shown carries the
    // URL-failure text.
    describe("/gone.exe");
    testsupport::RunLogCapture log(logFile());
    const RunOutcome outcome = run_.run();
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{InstallRunFixture::boxText(L"UrlFailDexText")});
    EXPECT_TRUE(SetupWorld::get().waitForHit("DownloaderInfo00", "DownloaderFailed"));
    // Counts hits with the Downloading action; any hit labelled AutoRetry fails the test.
    std::size_t attempts = 0;
    for (const Hit& hit : SetupWorld::get().hits()) {
        EXPECT_NE(hit.label, "AutoRetry") << hit.action;
        if (hit.action == "3.Downloading...") ++attempts;
    }
    EXPECT_EQ(attempts, 1u);
    EXPECT_FALSE(log.contains("The Retry Frequency is"));
    // One download: one round of length probes, none repeated by a further attempt.
    EXPECT_LE(run_.server().requestsFor("/gone.exe").size(), 5u);
}

}  // namespace

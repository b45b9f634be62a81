// The install thread's endings: no download folder, failed downloads with the box of each result,
// the resume marker, the verification of the installer (reported, refused, deleted), the installer's
// start, wait, time-out and failure, the stop when the setup ends mid-download, and the proxy
// settings' log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include "FillingDisk.h"
#include "InstallThreadWorld.h"
#include "RunLogCapture.h"
#include "app/InstallUIMainWnd.h"
#include "app/RunningDownload.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/service.h"
#include "src/FuntionImpl.h"
#include "uikit/Button.h"
#include "uikit/Text.h"

// Gives the fixture RunningDownload::Reset, which SetUp calls so that no download state carries
// over from one test to the next.
class RunningDownloadTestAccess {
public:
    static void Reset() { RunningDownload::Reset(); }
};

namespace {

using installtest::Installer;
using installtest::InstallRunFixture;
using installtest::RunOutcome;
using installtest::Signature;
using setuptest::Hit;
using setuptest::SetupWorld;

// Large enough for several ranges, so a server that ignores ranges cannot serve it.
constexpr std::uint64_t FileSize = 6 * 1024 * 1024 + 321;
constexpr std::uint64_t Seed = 41;
const std::wstring AnyMd5 = L"00000000000000000000000000000000";

bool exists(const std::string& hostPath)
{
    return std::filesystem::exists(hostPath);
}

void writeText(const std::string& hostPath, const std::string& text)
{
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string logFile()
{
    // The run log's file in the known temp folder, as a host path, for RunLogCapture to read.
    return platform::fileSystem().hostPath(platform::knownFolders().temp() + L"install-thread.log");
}

// The thread's own events, in order; the download-time label depends on the machine.
std::vector<Hit> threadHits()
{
    // Only these actions, plus every DownloadTime hit, are compared; any other hit the setup sends
    // is left out.
    static const std::set<std::string> actions = {"BeginDownload001", "3.Downloading...", "4.DownFinsh",
                                                  "DownErrorCode",    "DownloaderFailed", "DownloadSuccess001",
                                                  "BeginInstall001",  "5.ProgramInstall", "InstallFailed",
                                                  "InstallFinish001", "6.ProgramFinsh",   "InstalllProgramTime"};
    std::vector<Hit> out;
    for (Hit hit : SetupWorld::get().hits()) {
        if (hit.category == "DownloadTime") {
            hit.label = "*";
            out.push_back(hit);
        } else if (actions.count(hit.action) != 0) {
            // The install time varies from run to run, so its label is masked as well.
            if (hit.action == "InstalllProgramTime") hit.label = "*";
            out.push_back(hit);
        }
    }
    return out;
}

class InstallThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports and hits from an earlier test are cleared so that they are not counted here.
        SetupWorld::get().services().clearRecords();
        RunningDownloadTestAccess::Reset();
    }

    // Waits for the last event of the run so that every earlier one has arrived.
    std::vector<Hit> hitsUntil(const std::string& category, const std::string& action)
    {
        // A missing event fails the test, but the hits seen so far are still returned for the
        // comparison.
        EXPECT_TRUE(SetupWorld::get().waitForHit(category, action)) << action;
        return threadHits();
    }

    // Serves a program of this kind as the installer; false (and the test skips) when it cannot be made.
    bool serveProgram(Signature kind, std::wstring* md5)
    {
        const std::string file = platform::fileSystem().hostPath(platform::knownFolders().temp() + L"served.exe");
        std::string whyNot;
        // Any old served.exe is removed so writeProgram makes it fresh. The MD5 is taken from what
        // was written, so describe can expect exactly that file.
        std::filesystem::remove(file);
        if (!installtest::writeProgram(kind, file, &whyNot)) {
            reason_ = whyNot;
            return false;
        }
        *md5 = installtest::md5Of(file);
        run_.server().addFile("/KorvaneSetup.exe", file);
        return true;
    }

    void clearDownload()
    {
        // The download, its .xml task file and its .db marker all share the local path.
        for (const char* suffix : {"", ".xml", ".db"}) std::filesystem::remove(run_.hostLocalPath() + suffix);
    }

    InstallRunFixture run_;
    std::string reason_;
};

// The hits every download run begins with. The time's label is * because threadHits masks it.
const Hit Begin{"DownloaderInfo", "BeginDownload001", ""};
const Hit First{"Download", "3.Downloading...", "First"};
const Hit AutoRetry{"Download", "3.Downloading...", "AutoRetry"};
const Hit ServerTime{"DownloadTime", "Server", "*"};

TEST_F(InstallThread, EndsAFailedDownloadWithTheBoxOfItsResultAfterFourAttempts)
{
    // The room left when a case sets no limit; with it the FillingDisk is not installed.
    constexpr std::uint64_t NoLimit = ~std::uint64_t{0};
    struct Case {
        const char* name;
        int result;
        const wchar_t* box;
        std::function<void(InstallRunFixture&)> arrange;
        bool partialKept;
        std::uint64_t room = NoLimit;  // on the download's volume
    };
    // Each case ends after four attempts, First and then three AutoRetry, and its own result code
    // labels the two error hits.
    const std::vector<Case> cases = {
        {"-1: no such file", -1, L"UrlFailDexText", [](InstallRunFixture&) {}, false},
        {"-2: no network", -2, L"InternetFailDesText",
         [](InstallRunFixture& r) {
             r.server().addGenerated("/file.exe", FileSize, Seed);
             // The file is there, but the network is down.
             r.network().alive = false;
         },
         true},
        {"-3: no progress", -3, L"InternetTimeoutDesText",
         [](InstallRunFixture& r) {
             r.server().addGenerated("/file.exe", FileSize, Seed);
             testsupport::HttpFault whole;
             // The server sends the whole file whatever range is asked, and the clock runs fast;
             // with these the run ends with -3.
             whole.ignoreRange = true;
             r.server().setFault("/file.exe", whole);
             r.clock().setFast(true);
         },
         true},
        // The disk fills 2 MiB into the download: each attempt ends on its first refused write.
        {"-6: the disk is full", -6, L"NoEnoughSpaceDesText",
         [](InstallRunFixture& r) { r.server().addGenerated("/file.exe", FileSize, Seed); }, true, 2 * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorld::get().services().clearRecords();
        run_.describe("/file.exe", AnyMd5);
        clearDownload();
        c.arrange(run_);
        // The disk is made for every case, but it replaces the file system only when the case sets
        // room. It is reset right after the run, so cleanup and checks use the real one.
        testsupport::FillingDisk disk(c.room);
        std::optional<platform::ScopedService<platform::FileSystem>> filling;
        if (c.room != NoLimit) filling.emplace(disk);
        const RunOutcome outcome = run_.run();
        filling.reset();
        // Everything the case changed is put back before the checks, so the next case starts from
        // a working network, a normal clock and no file.
        run_.network().alive = true;
        run_.clock().setFast(false);
        run_.server().clearFaults();
        run_.server().remove("/file.exe");

        EXPECT_EQ(outcome.result, -1);
        // One box only, whose text depends on the result code.
        EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{InstallRunFixture::boxText(c.box)});
        EXPECT_EQ(outcome.page, 0);
        EXPECT_EQ(outcome.closeMode, 1);
        // For example, -2 gives the labels error-2 on DownErrorCode and -2 on DownloaderFailed.
        const std::string label = std::to_string(c.result);
        const std::vector<Hit> expected = {Begin,
                                           First,
                                           AutoRetry,
                                           AutoRetry,
                                           AutoRetry,
                                           ServerTime,
                                           {"Other", "DownErrorCode", "error" + label},
                                           {"DownloaderInfo00", "DownloaderFailed", label}};
        EXPECT_EQ(hitsUntil("DownloaderInfo00", "DownloaderFailed"), expected);
        // The next run resumes what this one fetched.
        EXPECT_EQ(exists(run_.hostLocalPath() + ".xml"), c.partialKept);
        // No installer is started after a failed download.
        EXPECT_TRUE(run_.installer().starts().empty());
    }
}

TEST_F(InstallThread, AMarkerOfAnotherVersionDropsThePartialDownloadAndAnyMarkerIsRemoved)
{
    const std::wstring md5 = L"0123456789abcdef0123456789abcdef";
    // The MD5 in this marker is the expected one in upper case, so only the version and the
    // separator decide whether it is stale.
    const std::string marker = "1.0.0.0###0123456789ABCDEF0123456789ABCDEF";
    const struct {
        const char* name;
        const wchar_t* version;
        std::string marker;
        bool kept;
    } cases[] = {
        {"the marker's version", L"1.0.0.0", marker, true},
        {"another version", L"1.0.0.1", marker, false},
        {"no separator", L"1.0.0.0", "1.0.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No such file on the server: the run ends at once, after the marker check.
        run_.describe("/gone.exe", md5, c.version);
        const std::string local = run_.hostLocalPath();
        // A partial download, its task file and the case's marker are laid down before the run.
        writeText(local, "partial");
        writeText(local + ".xml", "<task/>");
        writeText(local + ".db", c.marker);
        run_.run();
        // The partial download and its task file survive only when the marker passes; the marker
        // itself is removed either way.
        EXPECT_EQ(exists(local), c.kept);
        EXPECT_EQ(exists(local + ".xml"), c.kept);
        EXPECT_FALSE(exists(local + ".db"));
        // Removes whatever was kept, so the next case starts without it.
        clearDownload();
    }
}

TEST_F(InstallThread, AGoodSignatureInstallsAndAWrongMd5IsOnlyReported)
{
    // The product page of the interface language comes from the descriptor's layout; only a web
    // page is handed to the shell.
    const struct {
        const char* name;
        bool md5Matches;
        std::wstring productPage;
        std::vector<std::wstring> opened;
    } cases[] = {
        {"MD5 as expected", true, L"http://127.0.0.1/product", {L"http://127.0.0.1/product"}},
        {"MD5 mismatch", false, L"C:\\Windows\\notepad.exe", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorld::get().services().clearRecords();
        std::wstring md5;
        if (!serveProgram(Signature::Good, &md5)) GTEST_SKIP() << reason_;
        // The expected MD5 is the served file's own only in the matching case.
        run_.describe("/KorvaneSetup.exe", c.md5Matches ? md5 : AnyMd5);
        clearDownload();
        // The English product page is set to the case's target; the run opens it only when it is a
        // web URL.
        uikit::Control* page = run_.window().GetPaintManager().FindControl(L"product_url_english");
        ASSERT_NE(page, nullptr);
        page->SetText(c.productPage);
        RunOutcome outcome;
        std::string log;
        {
            testsupport::RunLogCapture capture(logFile());
            outcome = run_.run();
            log = capture.text();
        }

        // Both cases install: result 1 and no box, even when the MD5 does not match.
        EXPECT_EQ(outcome.result, 1);
        EXPECT_TRUE(outcome.boxes.empty());
        EXPECT_EQ(outcome.page, 0);
        EXPECT_EQ(outcome.closeMode, 1);
        // The finished page shows start_app and hides the shortcut text.
        EXPECT_TRUE(run_.window().start_app->IsVisible());
        EXPECT_FALSE(run_.window().text_startshortcut->IsVisible());
        EXPECT_EQ(run_.installer().opened(), c.opened);
        // A good run has First and no retries, then the install's events in order, ending with the
        // masked install time.
        const std::vector<Hit> expected = {Begin,
                                           First,
                                           ServerTime,
                                           {"DownloaderInfo00", "DownloadSuccess001", ""},
                                           {"DownloaderInfo", "BeginInstall001", ""},
                                           {"Download", "4.DownFinsh", "First"},
                                           {"Download", "5.ProgramInstall", "First"},
                                           {"DownloaderInfo00", "InstallFinish001", ""},
                                           {"Download", "6.ProgramFinsh", "First"},
                                           {"DownloaderInfo00", "InstalllProgramTime", "*"}};
        EXPECT_EQ(hitsUntil("DownloaderInfo00", "InstalllProgramTime"), expected);

        const auto reports = SetupWorld::get().services().recordsFor("exception");
        // Only a mismatch is reported, once, with the downloader's id as pid. The log line records
        // the service's reply and a return of 0.
        if (c.md5Matches) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].body, "pid=" + std::to_string(run_.window().downloaderId) +
                                           "&type=2&exception_code=MD5_Check_Fail_Cfg1");
            EXPECT_NE(log.find(" Send error report: " + reports[0].body + ", response is {\"code\":0}, return 0"),
                      std::string::npos)
                << log;
        }

        // Started once, from the downloaded file, with none of the setup's handles.
        const auto starts = run_.installer().starts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].applicationName, run_.localPath());
        EXPECT_FALSE(starts[0].inheritHandles);
        EXPECT_EQ(starts[0].creationFlags, platform::CreateDefaultErrorMode);
        // rfind at position 0 matches only at the start: the command line begins with a space, the
        // silent switches and the quoted target folder.
        EXPECT_EQ(starts[0].commandLine.rfind(L" /VERYSILENT /SP- /NORESTART /DIR=\"", 0), 0u);
        // The log shows that the wait ended and that the installer exited with 0.
        EXPECT_NE(log.find(" Cmd Finished, nWaitSeconds: "), std::string::npos) << log;
        EXPECT_NE(log.find(" Cmd exit code: 0"), std::string::npos) << log;
        // The installed file stays; nothing but the marker check removes it.
        EXPECT_TRUE(exists(run_.hostLocalPath()));
        clearDownload();
    }
}

TEST_F(InstallThread, RefusesAnInstallerWhoseSignatureFailsAndDeletesItWhenTheBoxCloses)
{
    const struct {
        const char* name;
        Signature kind;
        const char* code;
    } cases[] = {
        {"unsigned", Signature::Unsigned, "Hash_Check_Fail_Cfg1"},
        {"tampered after signing", Signature::Tampered, "Hash_Check_Fail_Cfg1"},
        {"another publisher", Signature::ForeignPublisher, "Hash_Check_Fail_Cfg1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorld::get().services().clearRecords();
        std::wstring md5;
        // The test skips when this machine cannot make a program of this kind.
        if (!serveProgram(c.kind, &md5)) GTEST_SKIP() << reason_;
        // The expected MD5 is the served file's own, so only the signature check can fail.
        run_.describe("/KorvaneSetup.exe", md5);
        clearDownload();
        const RunOutcome outcome = run_.run();

        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{InstallRunFixture::boxText(L"MD5FailDesText")});
        EXPECT_EQ(outcome.page, 0);
        EXPECT_TRUE(run_.installer().starts().empty());
        // The refused installer and its task file are deleted, unlike in the good run, where they
        // stay.
        EXPECT_FALSE(exists(run_.hostLocalPath()));
        EXPECT_FALSE(exists(run_.hostLocalPath() + ".xml"));
        const auto reports = SetupWorld::get().services().recordsFor("exception");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].body,
                  "pid=" + std::to_string(run_.window().downloaderId) + "&type=2&exception_code=" + c.code);
        const std::vector<Hit> hits = hitsUntil("DownloaderInfo00", "DownloaderFailed");
        ASSERT_FALSE(hits.empty());
        // However far the hits go, the run ends with DownloaderFailed labelled -5.
        EXPECT_EQ(hits.back(), (Hit{"DownloaderInfo00", "DownloaderFailed", "-5"}));
    }
}

TEST_F(InstallThread, AnInstallerThatDoesNotStartDoesNotEndOrFailsEndsWithTheTimeOutBox)
{
    const struct {
        const char* name;
        Installer behaviour;
        const char* logLine;
    } cases[] = {
        {"cannot start", Installer::CannotStart, " Cmd start failed, error: "},
        {"runs past the time-out", Installer::NeverEnds, " Cmd nWaitSeconds timed out: 241"},
        {"ends with a failure code", Installer::ExitsWith7, " Cmd exit code: 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorld::get().services().clearRecords();
        std::wstring md5;
        if (!serveProgram(Signature::Good, &md5)) GTEST_SKIP() << reason_;
        run_.describe("/KorvaneSetup.exe", md5);
        clearDownload();
        // The installer's behaviour is set per case; the good signature and matching MD5 let every
        // case reach the start.
        run_.installer().behaviour = c.behaviour;
        run_.window().GetPaintManager().FindControl(L"product_url_english")->SetText(L"http://127.0.0.1/product");
        // The fast clock lets NeverEnds reach the time-out without the real wait.
        run_.clock().setFast(true);
        RunOutcome outcome;
        std::string log;
        {
            testsupport::RunLogCapture capture(logFile());
            outcome = run_.run();
            log = capture.text();
        }
        // Put back before the checks, so the next case starts fast-free and with an installer that
        // succeeds.
        run_.clock().setFast(false);
        run_.installer().behaviour = Installer::Succeeds;

        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{InstallRunFixture::boxText(L"InstallRunTimeOutDesText")});
        EXPECT_EQ(outcome.page, 0);
        EXPECT_EQ(outcome.closeMode, 1);
        // The failed page, whose button tries again; no product page opens.
        EXPECT_TRUE(run_.window().text_fail_retry->IsVisible());
        // The product page is set to a web URL, yet a failed install opens nothing.
        EXPECT_TRUE(run_.installer().opened().empty());
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        // A start that failed shows no progress of an installer that is not there.
        if (c.behaviour == Installer::CannotStart) {
            EXPECT_EQ(log.find(" Cmd nWaitSeconds"), std::string::npos);
        }
        const std::vector<Hit> hits = hitsUntil("DownloaderInfo", "InstallFailed");
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.back(), (Hit{"DownloaderInfo", "InstallFailed", ""}));
        // No InstallFinish001 hit: the run ends with InstallFailed instead.
        EXPECT_EQ(std::count(hits.begin(), hits.end(), Hit{"DownloaderInfo00", "InstallFinish001", ""}), 0);
        // The downloaded installer is deleted after each of these failures.
        EXPECT_FALSE(exists(run_.hostLocalPath()));
    }
}

// The temporary folder as a TEMP variable that names a file gives it: no folder can be made in it.
class TempIsAFile : public platform::KnownFolders {
public:
    void setFile(std::wstring file) { file_ = std::move(file); }
    // The file's name as a folder, with a trailing backslash, so any path under temp runs through
    // a file.
    std::wstring temp() override { return file_ + L"\\"; }
    // Every folder other than temp comes from the default service.
    std::wstring desktop() override { return real().desktop(); }
    std::wstring programFiles() override { return real().programFiles(); }
    std::wstring system() override { return real().system(); }
    std::wstring modulePath() override { return real().modulePath(); }

private:
    static platform::KnownFolders& real() { return platform::defaultService<platform::KnownFolders>(); }
    std::wstring file_;
};

// A download folder that cannot be made, or that is there but could not hold the download, ends the
// run before anything is fetched.
TEST_F(InstallThread, NoDownloadFolderEndsOnTheFailedPageWithTryAgainAfterThePathBox)
{
    run_.server().addGenerated("/file.exe", FileSize, Seed);
    run_.describe("/file.exe", AnyMd5);
    // The download's folder, the parent of its local path; each case puts something in it or in
    // its way.
    const std::filesystem::path folder = std::filesystem::path(run_.hostLocalPath()).parent_path();
    const std::wstring fileForTemp = platform::knownFolders().temp() + L"in-the-way.txt";
    const std::string inTheWay = setuptest::hostPath(fileForTemp);
    // The kernel's own folders refuse every new file to every user, an administrator's included.
    const std::filesystem::path refusing = "/sys/kernel";
    struct Case {
        const char* name;
        std::function<bool()> arrange;  // false where this machine cannot give the case
        bool tempIsAFile;
    };
    const std::vector<Case> cases = {
        {"a file where the folder goes",
         [&] {
             // A plain file takes the folder's path.
             writeText(folder.string(), "not a folder");
             return true;
         },
         false},
        {"a folder the setup may not write to",
         [&] {
             // Passed over where /sys/kernel is not a folder; otherwise the download folder
             // becomes a link to it.
             if (!std::filesystem::is_directory(refusing)) return false;
             std::filesystem::create_directory_symlink(refusing, folder);
             return true;
         },
         false},
        {"a folder that cannot be made",
         [&] {
             // With temp named as this file, the download folder would have to be made inside a
             // file.
             writeText(inTheWay, "not a folder");
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no folder; remove_all removes a symlink itself, not the folder it
        // names.
        std::filesystem::remove_all(folder);
        if (!c.arrange()) {
            // A case this machine cannot give is reported and passed over, not failed.
            std::cout << c.name << ": not on this machine\n";
            continue;
        }
        SetupWorld::get().services().clearRecords();
        run_.server().clearRequests();
        run_.describe("/file.exe", AnyMd5);
        RunOutcome outcome;
        {
            // Kept for the process: the reporter's sender thread may still be asking it when the scope ends.
            static TempIsAFile folders;
            folders.setFile(fileForTemp);
            std::optional<platform::ScopedService<platform::KnownFolders>> useFolders;
            // Only the third case installs the temp-as-a-file folders, and only for the run.
            if (c.tempIsAFile) useFolders.emplace(folders);
            outcome = run_.run();
        }
        // Clears the case's file or link and the stray temp file before the next case.
        std::filesystem::remove(folder);
        std::filesystem::remove(inTheWay);

        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{InstallRunFixture::boxText(L"PathErrorDesText")});
        EXPECT_EQ(outcome.page, 0);
        EXPECT_EQ(outcome.closeMode, 1);
        EXPECT_TRUE(run_.window().text_fail_retry->IsVisible());
        EXPECT_TRUE(run_.window().start_app->IsVisible());
        // Waited on separately because threadHits does not keep 8.DownFail.
        EXPECT_TRUE(SetupWorld::get().waitForHit("Download", "8.DownFail"));
        // Only Begin, then DownloaderFailed labelled Unknown: no attempt is made.
        const std::vector<Hit> expected = {Begin, {"DownloaderInfo00", "DownloaderFailed", "Unknown"}};
        EXPECT_EQ(hitsUntil("DownloaderInfo00", "DownloaderFailed"), expected);
        EXPECT_TRUE(run_.server().requests().empty()) << "nothing is fetched without a folder";
    }
}

TEST_F(InstallThread, EndingTheSetupMidDownloadStopsTheDownloadWithItsTaskFileSaved)
{
    run_.server().addGenerated("/slow.exe", 8 * 1024 * 1024, Seed);
    testsupport::HttpFault slow;
    // At 64 KiB/s the 8 MiB file needs 128 s, so the stop comes long before the download ends.
    slow.throttleBytesPerSecond = 64 * 1024;
    run_.server().setFault("/slow.exe", slow);
    run_.describe("/slow.exe", AnyMd5);
    clearDownload();
    bool stopped = false;
    std::thread ending([&] {
        // Once ranges are being fetched, the setup ends as the cancel question's yes ends it.
        run_.server().waitForRequests(3, std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Called from this thread while run() blocks the test's own thread.
        stopped = RunningDownload::StopForExit(std::chrono::seconds(20));
    });
    // Blocks until the stop has ended the run.
    const RunOutcome outcome = run_.run();
    ending.join();

    EXPECT_TRUE(stopped);
    EXPECT_EQ(outcome.result, -1);
    // The setup is going away: no box, no retry.
    EXPECT_TRUE(outcome.boxes.empty());
    // The task file is left on disk after the stop.
    EXPECT_TRUE(exists(run_.hostLocalPath() + ".xml"));
    size_t gets = 0;
    // Only GET requests for the slow file count; ten or fewer means no new attempt started after
    // the stop.
    for (const auto& r : run_.server().requestsFor("/slow.exe")) gets += r.method == "GET" ? 1 : 0;
    EXPECT_GT(gets, 0u);
    EXPECT_LE(gets, 10u) << "a second attempt started after the stop";
    clearDownload();
}

TEST_F(InstallThread, LogsTheProxySettingsThatArePresentAndReturnsTheLastOne)
{
    const struct {
        const char* name;
        platform::ProxySettings settings;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"none", {}, 0, {}},
        {"a proxy list only", {false, L"", L"127.0.0.1:3128", L""}, 2, {" Proxy info2: 127.0.0.1:3128"}},
        {"all three",
         {false, L"http://127.0.0.1/proxy.pac", L"127.0.0.1:3128", L"<local>"},
         3,
         {" Proxy info1: http://127.0.0.1/proxy.pac", " Proxy info2: 127.0.0.1:3128", " Proxy info3: <local>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network's proxy settings feed GetIEProxyConfig, which returns the number of the last
        // info line it logs, or 0 when it logs none.
        run_.network().proxy = c.settings;
        testsupport::RunLogCapture capture(logFile());
        EXPECT_EQ(run_.window().GetIEProxyConfig(), c.result);
        // Every case logs this line first, whatever settings are present.
        std::string expected = " Get proxy: 1, 0\n";
        for (const std::string& line : c.lines) expected += line + "\n";
        EXPECT_EQ(capture.text(), expected);
    }
}

}  // namespace

// What a download takes from its task file and from the server's announcements before it fetches
// anything: where the ranges come from, how long the file may be, and what a start that fails
// leaves on the disk and in the run log.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/CDownloadTaskManager.h"
#include "src/DownLoadImpl.h"
#include "DownloadRun.h"
#include "DownloadTestWorld.h"
#include "TestHttpServer.h"
#include "platform/files.h"

using dltest::differenceFromGenerated;
using dltest::LogCapture;
using dltest::runDownloader;
using testsupport::HttpFault;
using testsupport::TestHttpServer;

namespace {

// One mebibyte. The task-file test below treats the first range as bytes 0 to MiB - 1, as its
// request check against "bytes=0-1048575" shows.
constexpr int64_t MiB = 1048576;
// Three mebibytes and 77 bytes, a length that is not a whole number of mebibytes.
constexpr uint64_t Size = 3 * MiB + 77;
constexpr uint64_t Seed = 21;
// A second seed gives content of the same length but other bytes, so any byte taken from a wrong
// source makes the file differ from Seed's content.
constexpr uint64_t OtherSeed = 22;

// Copies each char into a wchar_t one for one, which is right only for ASCII text such as the
// server URLs used here.
std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Each test gets its own server, with /file.bin holding Size bytes from Seed, and its own scratch
// folder. A failed server start ends the test in SetUp before its body runs.
struct StartFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.lastError();
        server.addGenerated("/file.bin", Size, Seed);
    }
    // Runs one whole download through CDownLoadImpl::SuperDownloadFile into the scratch file
    // `name`, passing an empty third argument, and returns its result code; the start tests expect
    // -1 when the start fails.
    int drive(const std::string& url, const std::wstring& name)
    {
        CDownLoadImpl impl;
        return impl.SuperDownloadFile(widen(url).c_str(), scratch.path(name).c_str(), L"");
    }

    TestHttpServer server;
    dltest::Scratch scratch;
};

using TaskFileResume = StartFixture;

TEST_F(TaskFileResume, TakesItsBytesOnlyFromTheUrlItWasGiven)
{
    // Same length as the real file, other bytes: anything fetched from these shows in the result.
    TestHttpServer other;
    ASSERT_TRUE(other.start()) << other.lastError();
    other.addGenerated("/file.bin", Size, OtherSeed);
    ASSERT_TRUE(scratch.write(L"local.bin", testsupport::generatedBytes(OtherSeed, 0, Size)));

    const std::string url = server.url("/file.bin");
    struct Case {
        const char* what;
        std::string remotePath;
    };
    const Case cases[] = {
        {"a local file", "file://" + scratch.host(L"local.bin")},
        {"another scheme", "ftp://127.0.0.1:" + std::to_string(other.port()) + "/file.bin"},
        {"another host", other.url("/file.bin")},
        {"a relative path", "file.bin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = L"t" + std::to_wstring(n++) + L".bin";
        const std::string local = scratch.ansi(name);
        {
            // A resumable download whose first range is on the disk, all ranges pointing elsewhere.
            CDownloadTaskManager written(url.c_str(), local.c_str(), (local + ".xml").c_str());
            ASSERT_EQ(written.generateDownloadTask(false, ""), DownloadSuccess);
            // The first range is marked finished at its last byte, MiB - 1, so a run that takes
            // its ranges from the task file resumes only the other two.
            written.tasks()[0]->DownloadedPos = MiB - 1;
            written.tasks()[0]->TaskStatus = TaskStatusDone;
            // Every range, finished or not, names the foreign source, so any range the run took
            // unchanged would fetch OtherSeed bytes or fail, and the byte comparison would show
            // it.
            for (const auto& t : written.tasks()) t->RemotePath = c.remotePath;
            written.saveTaskFile();
            // The data file holds only the first range's true bytes; the remaining 2 MiB + 77 must
            // come from `server`.
            ASSERT_TRUE(scratch.write(name, testsupport::generatedBytes(Seed, 0, MiB)));
        }
        other.clearRequests();
        server.clearRequests();
        LogCapture log;

        const dltest::RunResult result = runDownloader(url, local, 10, {}, std::chrono::seconds(60));
        ASSERT_EQ(result.init, DownloadSuccess);
        EXPECT_TRUE(log.contains(" Load tasks from file success!"));
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(differenceFromGenerated(scratch.host(name), Seed, Size), "");
        // No request on `other` covers both the other-host case and the ftp case, since both point
        // at its port.
        EXPECT_EQ(other.requestCount(), 0u);
        // The resumed ranges only: the one on the disk is not asked for again.
        for (const auto& r : server.requestsFor("/file.bin")) {
            if (r.method == "GET") {
                EXPECT_NE(r.range, "bytes=0-1048575");
            }
        }
        // The task file saved at the end names the URL of this run.
        const std::string saved = scratch.read(name + L".xml");
        // The saved file must no longer contain the foreign path anywhere, and must name this
        // run's URL at least once.
        EXPECT_EQ(saved.find("<RemotePath>" + c.remotePath + "</RemotePath>"), std::string::npos);
        EXPECT_NE(saved.find("<RemotePath>" + url + "</RemotePath>"), std::string::npos);
    }
}

using LengthBound = StartFixture;

TEST_F(LengthBound, ALengthThatCannotBeDownloadedEndsTheDownloadAtOnce)
{
    struct Case {
        const char* what;
        uint64_t length;
    };
    // The int64_t maximum widened to uint64_t, the largest length a signed 64-bit offset can hold.
    std::vector<Case> cases = {{"the largest length there is", uint64_t{std::numeric_limits<int64_t>::max()}}};
    // A length the disk cannot hold, when it is one the engine would otherwise take.
    uint64_t free = 0;
    ASSERT_TRUE(platform::fileSystem().freeDiskSpace(scratch.path(), &free));
    const uint64_t beyondFree = free + 1024 * MiB;
    // The free-space case is added only below 256 GiB (uint64_t{256} << 30). For example, 40 GiB
    // free gives 41 GiB, which is tested; 300 GiB free gives 301 GiB, which is left out.
    if (beyondFree < (uint64_t{256} << 30)) cases.push_back({"more than the volume has free", beyondFree});

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/absurd" + std::to_string(n) + ".bin";
        const std::wstring name = L"absurd" + std::to_wstring(n++) + L".bin";
        server.addGenerated(path, c.length, 3);
        LogCapture log;
        // The refusal must come before any download: the log shows five failed probes, only HEAD
        // requests reach the server, and neither the data file nor its task file is created.
        EXPECT_EQ(drive(server.url(path), name), -1);
        EXPECT_TRUE(log.contains(" [Error]: content length " + std::to_string(c.length) + " cannot be downloaded: "));
        EXPECT_TRUE(log.contains(" [Error]: Get ContentLength Fail, tried 5 times"));
        EXPECT_FALSE(scratch.exists(name));
        EXPECT_FALSE(scratch.exists(name + L".xml"));
        for (const auto& r : server.requestsFor(path)) EXPECT_EQ(r.method, "HEAD");
    }
}

using DriverStart = StartFixture;

TEST_F(DriverStart, NamesTheOutputFileAndTheErrorWhenItCannotBeOpened)
{
    // A directory standing where the output file should be makes the open fail in another way than
    // the missing parent folder in the first case.
    ASSERT_EQ(platform::fileSystem().createDirectoryTree(scratch.path(L"folder.bin")), platform::err::Success);
    for (const std::wstring name : {L"missing\\file.bin", L"folder.bin"}) {
        SCOPED_TRACE(scratch.ansi(name));
        LogCapture log;
        EXPECT_EQ(drive(server.url("/file.bin"), name), -1);
        const std::string text = log.text();
        const size_t why = text.find(" [Error]: cannot open the download file " + scratch.ansi(name) + ": error ");
        const size_t stopped = text.find(" Download Stopped\xA3\xA1");
        ASSERT_NE(why, std::string::npos) << text;
        // If the stopped line is missing, `stopped` is npos and this check passes; only the error
        // line naming the file and its error is required outright.
        EXPECT_LT(why, stopped);
    }
}

TEST_F(DriverStart, WhoseProbeFailsLeavesNoNewFileAndKeepsAPartialOne)
{
    HttpFault down;
    // Every request for /file.bin gets status 500, so the length probe fails.
    down.errorStatus = 500;
    server.setFault("/file.bin", down);
    EXPECT_EQ(drive(server.url("/file.bin"), L"new.bin"), -1);
    EXPECT_FALSE(scratch.exists(L"new.bin"));

    const std::string partial = testsupport::generatedBytes(Seed, 0, MiB + 5);
    ASSERT_TRUE(scratch.write(L"partial.bin", partial));
    EXPECT_EQ(drive(server.url("/file.bin"), L"partial.bin"), -1);
    // A failed start leaves an existing partial file byte for byte as it was: all MiB + 5 bytes
    // read back unchanged.
    EXPECT_EQ(scratch.read(L"partial.bin"), partial);
}

}  // namespace

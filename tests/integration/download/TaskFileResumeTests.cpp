// What a download takes from its task file and from the server's announcements before it fetches
// anything: where the ranges come from, how long the file may be, and what a start that fails
// leaves on the disk and in the run log.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CDownloadTaskManager.h"
#include "DownLoadImpl.h"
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

constexpr int64_t MiB = 1048576;
constexpr uint64_t Size = 3 * MiB + 77;
constexpr uint64_t Seed = 21;
constexpr uint64_t OtherSeed = 22;

std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

struct StartFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.lastError();
        server.addGenerated("/file.bin", Size, Seed);
    }
    int drive(const std::string& url, const std::wstring& name)
    {
        CDownLoadImpl impl;
        return impl.SuperDownloadFile(widen(url).c_str(), scratch.path(name).c_str(), L"");
    }

    TestHttpServer server;
    dltest::Scratch scratch;
};

using DriverStart = StartFixture;

TEST_F(DriverStart, NamesTheOutputFileAndTheErrorWhenItCannotBeOpened)
{
    ASSERT_EQ(platform::fileSystem().createDirectoryTree(scratch.path(L"folder.bin")), platform::err::Success);
    for (const std::wstring name : {L"missing\\file.bin", L"folder.bin"}) {
        SCOPED_TRACE(scratch.ansi(name));
        LogCapture log;
        EXPECT_EQ(drive(server.url("/file.bin"), name), -1);
        const std::string text = log.text();
        const size_t why = text.find(" [Error]: cannot open the download file " + scratch.ansi(name) + ": error ");
        const size_t stopped = text.find(" Download Stopped\xA3\xA1");
        ASSERT_NE(why, std::string::npos) << text;
        EXPECT_LT(why, stopped);
    }
}

TEST_F(DriverStart, WhoseProbeFailsLeavesNoNewFileAndKeepsAPartialOne)
{
    HttpFault down;
    down.errorStatus = 500;
    server.setFault("/file.bin", down);
    EXPECT_EQ(drive(server.url("/file.bin"), L"new.bin"), -1);
    EXPECT_FALSE(scratch.exists(L"new.bin"));

    const std::string partial = testsupport::generatedBytes(Seed, 0, MiB + 5);
    ASSERT_TRUE(scratch.write(L"partial.bin", partial));
    EXPECT_EQ(drive(server.url("/file.bin"), L"partial.bin"), -1);
    EXPECT_EQ(scratch.read(L"partial.bin"), partial);
}

}  // namespace

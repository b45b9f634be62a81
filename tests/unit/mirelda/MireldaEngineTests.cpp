// The second brand's engine: the system's MD5 with the resume marker it leaves beside the file, the
// length probe without CDN status events, the task-file check that tells a changed server length,
// the quiet worker loop and the site names without the online variant.
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DownloadTestWorld.h"
#include "ForwardingFileSystem.h"
#include "TestHttpServer.h"
#include "platform/codepage.h"
#include "src/CDownloadTaskManager.h"
#include "src/CThread.h"
#include "src/DownLoadImpl.h"
#include "src/FuntionImpl.h"
#include "src/MD5.h"

using dltest::LogCapture;
using dltest::Scratch;
using testsupport::TestHttpServer;

namespace {

// The program's own MD5, independent of the system's that the check uses.
std::string md5Hex(const std::string& data)
{
    // Feeds the whole string in one update, so the tests' digests come from this class and not
    // from the system's MD5 that checkMD5 uses.
    MD5 md5;
    md5.update(data.data(), data.size());
    return md5.hexFinal();
}

// Widens each byte to a wchar_t by value, which gives the right characters only for ASCII, such as
// the hex digests and marker versions passed here.
std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Only a to f change, the letters a hex digest can hold, so "0a9f" becomes "0A9F" and the digits
// stay as they are.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

TEST(MireldaCheckMd5, ComparesTheSystemDigestExactlyAndLeavesTheMarkerOfVersionAndDigest)
{
    Scratch scratch;
    const std::string content = "the second brand's installer";
    const std::string digest = md5Hex(content);
    const std::string other = "0123456789abcdef0123456789abcdef";
    // Each row gives the file's content, the main and extra expected values, and the result
    // checkMD5 must return: a match on either value gives 1, while an upper-case copy of the right
    // digest gives 0.
    const struct {
        const char* name;
        std::string content;
        std::string md5, md5Extra;
        int result;
    } cases[] = {
        {"empty file", "", "d41d8cd98f00b204e9800998ecf8427e", "", 1},
        {"main value", content, digest, other, 1},
        {"extra value only", content, other, digest, 1},
        {"mismatch", content, other, "", 0},
        {"upper-case expected value", content, upper(digest), "", 0},
    };
    // One object serves every case, so nothing left from one pass may change the next one's result
    // or marker.
    CDownLoadImpl impl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(scratch.write(L"setup.exe", c.content));
        // An earlier run's marker is replaced whole.
        ASSERT_TRUE(scratch.write(L"setup.exe.db", "9.9.9.9###ffffffffffffffffffffffffffffffffand more"));
        // The arguments are the file, the main expected value, the extra expected value and the
        // version that starts the marker.
        EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), wide(c.md5), wide(c.md5Extra), L"2.6.7.0"), c.result);
        // The digest computed, matched or not; no line end.
        EXPECT_EQ(scratch.read(L"setup.exe.db"), "2.6.7.0###" + md5Hex(c.content));
        // Whatever the result, no temporary marker stays beside the file.
        EXPECT_FALSE(scratch.exists(L"setup.exe.db.tmp"));
    }
}

TEST(MireldaCheckMd5, AFileThatCannotBeOpenedIsLoggedAndLeavesNoMarker)
{
    Scratch scratch;
    LogCapture log;
    CDownLoadImpl impl;
    const std::wstring missing = scratch.path(L"missing.exe");
    // A missing file gives 0 even though the expected value is given; error code 2 in the log is
    // the system's file-not-found code.
    EXPECT_EQ(impl.checkMD5(missing, L"d41d8cd98f00b204e9800998ecf8427e", L"", L"1.0.0.0"), 0);
    EXPECT_TRUE(log.contains(" [Error] : Error opening file " +
                             platform::wideToMultiByte(missing, platform::CodePageAnsi) + " ErrorCode 2"))
        << log.text();
    // The marker is written only after a file was read through.
    EXPECT_FALSE(scratch.exists(L"missing.exe.db"));
}

// Opens `unreadable` as asked, but its stream's descriptor is then one the file was opened on for
// writing only: the system refuses every read of it.
class WriteOnlyBeneath : public testsupport::ForwardingFileSystem {
public:
    // Only this one path is altered; every other open passes straight to the real file system.
    explicit WriteOnlyBeneath(std::wstring unreadable) : unreadable_(std::move(unreadable)) {}
    // The stream opened as asked keeps its FILE*, but dup2 puts a write-only descriptor under it,
    // so later reads through the stream fail while the open itself succeeded. Failed opens and
    // other paths come back untouched.
    FILE* openFile(const std::wstring& path, const char* mode) override
    {
        FILE* file = real().openFile(path, mode);
        if (file == nullptr || path != unreadable_) return file;
#ifdef _WIN32
        // The duplicate takes over the stream's descriptor number, so the extra descriptor is
        // closed right after to leave one open handle.
        const int writeOnly = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY);
        ::_dup2(writeOnly, ::_fileno(file));
        ::_close(writeOnly);
#else
        // hostPath turns the Windows path into the host's, since open takes host paths.
        const int writeOnly = ::open(hostPath(path).c_str(), O_WRONLY);
        ::dup2(writeOnly, ::fileno(file));
        ::close(writeOnly);
#endif
        return file;
    }

private:
    std::wstring unreadable_;
};

TEST(MireldaCheckMd5, AFailedReadPrintsTheSystemsErrorAndLeavesNoMarker)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.write(L"setup.exe", "the second brand's installer"));
    WriteOnlyBeneath files(scratch.path(L"setup.exe"));
    // For this scope every file open through the platform's file system goes through `files`,
    // checkMD5's included.
    platform::ScopedService<platform::FileSystem> scoped(files);
    CDownLoadImpl impl;
    // The read error goes to standard output rather than the log, so stdout is captured around the
    // call.
    testing::internal::CaptureStdout();
    // The expected value is the file's true digest, so the 0 can only come from the failed read.
    EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), wide(md5Hex("the second brand's installer")), L"", L"1.0.0.0"),
              0);
    const std::string output = testing::internal::GetCapturedStdout();
    // ERROR_ACCESS_DENIED: what the system answers a read of a handle made for writing.
    EXPECT_NE(output.find("ReadFile failed: 5\n"), std::string::npos) << output;
    EXPECT_FALSE(scratch.exists(L"setup.exe.db"));
}

// Sparse: a hole past 4 GiB and a few bytes after it. A check that took the size's low 32 bits
// would hash only those few bytes.
TEST(MireldaCheckMd5, HashesAFileOverFourGibibytesInPieces)
{
    Scratch scratch;
    // Hole is 4294967301 bytes. With the 4-byte tail the file is 4294967305 bytes, whose low 32
    // bits are 9.
    constexpr std::uint64_t Hole = (std::uint64_t{1} << 32) + 5;
    const std::string tail = "tail";
    const std::filesystem::path host(scratch.host(L"big.exe"));
    {
        std::ofstream out(host, std::ios::binary);
        ASSERT_TRUE(out.good());
    }
    std::error_code grown;
    // The file grows with zeros, sparse where the file system allows it. Where it cannot grow this
    // far, the test is skipped instead of failing.
    std::filesystem::resize_file(host, Hole, grown);
    if (grown) GTEST_SKIP() << "no file of " << Hole << " bytes here: " << grown.message();
    {
        std::fstream out(host, std::ios::binary | std::ios::in | std::ios::out);
        // The tail goes right after the hole, at offset 4294967301.
        out.seekp(static_cast<std::streamoff>(Hole));
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        ASSERT_TRUE(out.good());
    }

    // The expected digest is fed the hole's zeros in 1 MiB pieces so that no 4 GiB buffer is
    // needed. Since 2^32 is a multiple of 2^20, that is 4096 full pieces and then one of 5 bytes.
    MD5 expected;
    const std::vector<char> zeros(1 << 20, '\0');
    for (std::uint64_t left = Hole; left > 0;) {
        const std::size_t piece = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        expected.update(zeros.data(), piece);
        left -= piece;
    }
    expected.update(tail.data(), tail.size());
    const std::string digest = expected.hexFinal();

    LogCapture log;
    CDownLoadImpl impl;
    EXPECT_EQ(impl.checkMD5(scratch.path(L"big.exe"), wide(digest), L"", L"1.0.0.0"), 1);
    EXPECT_EQ(scratch.read(L"big.exe.db"), "1.0.0.0###" + digest);
    // The whole size, and its high part.
    EXPECT_TRUE(log.contains(" checkMD5 ok1: " + std::to_string(Hole + tail.size()) + " , 1")) << log.text();
    // The file is removed at once so that gigabytes of scratch space are not kept.
    std::filesystem::remove(host);
}

// SetUp stops a test whose server could not start, so every test body runs against a listening
// server and its own scratch folder.
struct ServerFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    TestHttpServer server;
    Scratch scratch;
};

using MireldaLengthProbe = ServerFixture;

TEST_F(MireldaLengthProbe, SendsNoCdnStatusEvents)
{
    testsupport::HttpHeaders headers;
    // Thirteen edge headers, each of which the probe could report as a CDN event if it did so.
    for (int i = 0; i < 13; ++i) headers.emplace_back("X-Edge-" + std::to_string(i), "cdn-" + std::to_string(i));
    server.addGenerated("/edge.bin", 100, 1, headers);
    const std::string url = server.url("/edge.bin");
    // The local file and task file names are never touched by the length probe.
    CDownloadTaskManager manager(url.c_str(), "x", "x.xml");
    CURLcode code = CURLE_OK;
    LogCapture log;
    EXPECT_EQ(manager.getContentLength(code), 100);
    EXPECT_TRUE(log.contains(" Get Contentlength = 100"));
    // Queued events are flushed first, so the zero counts cover everything the probe sent.
    dltest::flushEvents();
    EXPECT_EQ(dltest::eventCount("Download", "3.CDNStatus"), 0u);
    EXPECT_EQ(dltest::eventCount("Download", "3.CDNRAY"), 0u);
}

using MireldaTaskFile = ServerFixture;

TEST_F(MireldaTaskFile, AServerLengthOffByOneByteIsItsOwnVerdictAndTheTasksAreMadeAnew)
{
    // Length is 3 * 1048576 + 100 = 3145828 bytes.
    constexpr int64_t Length = 3 * 1048576 + 100;
    server.addGenerated("/file.bin", Length, 5);
    const std::string url = server.url("/file.bin");
    const std::string local = scratch.ansi(L"file.bin");
    const std::string taskFile = local + ".xml";
    // The local file already has the full length, so the saved tasks describe a file of that size.
    ASSERT_TRUE(scratch.write(L"file.bin", std::string(static_cast<std::size_t>(Length), '\0')));
    {
        CDownloadTaskManager saved(url.c_str(), local.c_str(), taskFile.c_str());
        ASSERT_EQ(saved.generateDownloadTask(false, ""), DownloadSuccess);
        ASSERT_EQ(saved.saveTaskFile(), 1);
    }

    // The same path now serves 3145829 bytes, one more than the task file recorded.
    server.addGenerated("/file.bin", Length + 1, 5);
    {
        CDownloadTaskManager checked(url.c_str(), local.c_str(), taskFile.c_str());
        // The check compares against what readTaskFile loaded, so it must be called first.
        checked.readTaskFile();
        EXPECT_EQ(checked.checkDownloadTask(), TaskFileLengthChanged);
    }
    LogCapture log;
    // Loading still succeeds: the log names the task file as wrong, and the tasks are rebuilt from
    // the server's new length.
    CDownloadTaskManager loaded(url.c_str(), local.c_str(), taskFile.c_str());
    ASSERT_EQ(loaded.loadDownloadTask(false, ""), DownloadSuccess);
    EXPECT_TRUE(log.contains(" taskinfo file error"));
    EXPECT_EQ(loaded.contentLength(), Length + 1);
}

TEST(MireldaWorkerLoop, LogsNothingOnItsPasses)
{
    LogCapture log;
    {
        // The inner scope makes the worker stop and be destroyed before the log is checked, so
        // anything written on its way out is counted too.
        CThread worker(nullptr, nullptr);
        ASSERT_EQ(worker.Start(), 1);
        worker.Wake();  // one run, then back to waiting
        worker.Leave();
    }
    EXPECT_FALSE(log.contains("The Adrress of p is")) << log.text();
}

TEST(MireldaSiteName, SiteOneHundredTwentyThreeHasNoOnlineVariant)
{
    // For site 123, a URL whose file name ends in _online gives the same site name as the plain
    // one.
    EXPECT_EQ(FuntionImpl::GetSiteName(123, "http://dl.example.test/setup_online.exe"),
              FuntionImpl::GetSiteName(123, "http://dl.example.test/setup.exe"));
}

}  // namespace

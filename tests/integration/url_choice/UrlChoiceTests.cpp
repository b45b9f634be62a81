// The URL choice without a speed test: the first candidate by CDN, the CDN request counter in the
// uninstall entry, the download page's fallback link against real loopback servers, the removal of
// a downloaded package, and the URL state that the install and UI threads share.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunLogCapture.h"
#include "SetupWorld.h"
#include "TestCa.h"
#include "TestHttpServer.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/trust.h"

namespace {

// A window object without a native window, its descriptor loaded from a reply naming `product`.
class UrlWindow {
public:
    // The reply is held in reply_ because the descriptor gets only a pointer to its bytes; that
    // pointer is cleared once LoadFromXml has read it, so the descriptor is left with no pointer
    // into this object.
    explicit UrlWindow(const std::string& product = "Product")
    {
        // Called only for its effect: the shared test world exists before the window below is
        // used.
        setuptest::SetupWorld::get();
        window_->descriptor = new CConfigure(141, 1033, 101);
        reply_ = "<Downloader><Software_name>" + product +
                 "</Software_name><Software_version>1.0.0.0</Software_version>"
                 "<Download_url>http://127.0.0.1/d/setup.exe</Download_url>"
                 "<Extra_download_url>https://127.0.0.1/e/setup.exe</Extra_download_url></Downloader>";
        window_->descriptor->replyText = reply_.data();
        window_->descriptor->LoadFromXml();
        window_->descriptor->replyText = nullptr;
    }
    // Lets a test call the window's members directly, as in window->checkRemotePath(...).
    InstallUIMainWnd* operator->() { return window_.get(); }

private:
    // Each UrlWindow owns a new window, so every loop pass in the tests below starts from fresh
    // URL state.
    std::unique_ptr<InstallUIMainWnd> window_ = std::make_unique<InstallUIMainWnd>();
    std::string reply_;
};

// The run log that RunLogCapture reads, placed in the platform's temp folder and turned into a
// host path.
std::string LogFile()
{
    return platform::fileSystem().hostPath(platform::knownFolders().temp() + L"url-choice.log");
}

// False when the file cannot be opened or fewer bytes than asked are written.
bool WriteFile(const std::wstring& path, const std::string& bytes)
{
    platform::UniqueFile file(platform::fileSystem().openFile(path, "wb"));
    return file.get() != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// Widens each byte to one wide character, which leaves ASCII text such as these URLs and numbers
// unchanged.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Modes 1 and 2 are expected to pick by the URL alone: mode 1 takes the first candidate not on a
// CDN, mode 2 the first on one, and both give an empty string when none fits; the cdn. and dl.
// hosts here count as CDN hosts.
TEST(UrlChoice, ModesOneAndTwoTakeTheFirstCandidateOffOrOnACdn)
{
    const std::wstring server = L"http://127.0.0.1:1/setup.exe";
    const std::wstring cdn = L"http://cdn.127.0.0.1:1/setup.exe";
    const std::wstring otherCdn = L"https://dl.127.0.0.1:1/setup.exe";
    struct Case {
        const char* name;
        int mode;
        std::vector<std::wstring> candidates;
        std::wstring expected;
    };
    // For example, mode 2 with {server, cdn, otherCdn} passes over server and takes cdn, the
    // earlier of the two CDN URLs.
    const Case cases[] = {
        {"mode 1 passes over a CDN", 1, {cdn, server}, server},
        {"mode 1 with only CDN URLs", 1, {cdn, otherCdn}, L""},
        {"mode 1 without candidates", 1, {}, L""},
        {"mode 2 passes over a server", 2, {server, cdn, otherCdn}, cdn},
        {"mode 2 without a CDN URL", 2, {server}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlWindow window;
        testsupport::RunLogCapture log(LogFile());
        EXPECT_EQ(window->checkRemotePath(c.candidates, c.mode), c.expected);
        EXPECT_TRUE(log.contains(" isForbidCDN: 0\n")) << log.text();
        // A failed choice logs "checkRemotePath fail: -1" and writes no UrlUsed line.
        if (c.expected.empty()) {
            EXPECT_TRUE(log.contains(" checkRemotePath fail: -1\n")) << log.text();
            EXPECT_FALSE(log.contains(" UrlUsed: ")) << log.text();
        } else {
            EXPECT_TRUE(log.contains(" UrlUsed: " + std::string(c.expected.begin(), c.expected.end()) + "\n"))
                << log.text();
        }
    }
}

// The counter is parsed from its leading number, so " 12 caps" reads as 12 and becomes 13. A value
// with no number, such as "abc", or a negative one, such as "-5", restarts at 1. "Too much" begins
// at 4: "3" is below it, and after the increment its 4 is at it.
TEST(UrlChoice, RequestCounterReadsItsLeadingNumberAndOnlyGrows)
{
    struct Case {
        const char* stored;  // nullptr: no value
        bool tooManyBefore;
        const wchar_t* storedAfter;
        bool tooManyAfter;
    };
    const Case cases[] = {
        {"3", false, L"4", true},      {"abc", false, L"1", false},     {"9", true, L"10", true},
        {nullptr, false, L"1", false}, {" 12 caps", true, L"13", true}, {"-5", false, L"1", false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "missing");
        // Each row names its own product, so no row reads a counter that an earlier row wrote; the
        // missing-value row depends on this.
        UrlWindow window("Counter " + std::to_string(++row));
        if (c.stored != nullptr) {
            ASSERT_TRUE(window->WriteUninstallValue(L"RequestTooMuchTimes", Wide(c.stored)));
        }
        EXPECT_EQ(window->IsRequestTooMuch(), c.tooManyBefore);
        EXPECT_TRUE(window->IncreaseRequestTooMuchTimes());
        std::wstring value;
        ASSERT_TRUE(window->ReadUninstallValue(L"RequestTooMuchTimes", value));
        EXPECT_EQ(value, c.storedAfter);
        EXPECT_EQ(window->IsRequestTooMuch(), c.tooManyAfter);
    }
}

// The page and the link's header check run against real servers: the page over plain HTTP, the
// link over TLS with a root the machine trusts or over plain HTTP.
TEST(UrlChoice, PageLinkIsTakenAsAnHttpOrHttpsUrlWhoseHeaderCheckSucceeds)
{
    testsupport::TestCa ca("Page Link Test Root");
    ASSERT_TRUE(ca.valid());
    const testsupport::TestCertificate cert = ca.issueServer();
    testsupport::TestHttpServer server;
    testsupport::TestHttpServerOptions options;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    // Without this trusted root, the TLS header check against server would fail and no https link
    // would be taken.
    ASSERT_TRUE(platform::trust().addTrustedRoot(ca.caPem()));
    server.addGenerated("/setup.exe", 1000, 5);

    testsupport::TestHttpServer gone;
    ASSERT_TRUE(gone.start(options)) << gone.lastError();
    // The server is stopped after its URL is taken, so nothing answers on that port and the header
    // check fails.
    const std::string refused = gone.tlsUrl("/setup.exe");
    gone.stop();

    const std::string link = server.tlsUrl("/setup.exe");
    const std::string plainLink = server.url("/setup.exe");
    struct Case {
        const char* name;
        std::string page;  // empty: the descriptor names no page
        std::string expected;
    };
    const Case cases[] = {
        {"marker, link and apostrophe", "<a class='b' data-dl-url='" + link + "'>Download</a>", link},
        {"no page", "", ""},
        {"no marker", "<a href='" + link + "'>Download</a>", ""},
        {"no closing apostrophe: the link runs to the page's end", "<a data-dl-url='" + link, link},
        {"empty link", "<a data-dl-url=''>", ""},
        {"marker past the part of the page looked at", std::string(200000, ' ') + "<a data-dl-url='" + link + "'>", ""},
        {"http link", "<a data-dl-url='" + plainLink + "'>", plainLink},
        {"link of another scheme", "<a data-dl-url='ftp://127.0.0.1:" + std::to_string(server.port()) + "/setup.exe'>",
         ""},
        {"header check failing", "<a data-dl-url='" + refused + "'>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlWindow window;
        // Every case replaces the page on the same server, and clearing the requests afterwards
        // lets each case count its own HEAD checks.
        server.addStatic("/page.html", c.page, "text/html");
        window->descriptor->Cnet_download_url = c.page.empty() ? L"" : Wide(server.url("/page.html"));
        server.clearRequests();
        // Starting from "stale" shows that the result is written out even when it is empty.
        std::wstring out = L"stale";
        EXPECT_EQ(window->GetCnetDownloadUrl(out), Wide(c.expected));
        EXPECT_EQ(out, Wide(c.expected));
        const size_t checks = c.expected.empty() ? 0u : 1u;
        EXPECT_EQ(server.requestsFor("/setup.exe").size(), checks) << "only a taken link is asked for";
        if (!c.expected.empty()) {
            EXPECT_EQ(server.requestsFor("/setup.exe").front().method, "HEAD");
        }
    }
}

// The package is the download folder plus GetLocalFileName(), and its task file is the same path
// with ".xml" added; any other file in the folder must survive.
TEST(UrlChoice, DeleteDownloadedFilesRemovesThePackageAndItsTaskFileOnly)
{
    UrlWindow window;
    std::wstring folder;
    ASSERT_TRUE(window->GetDownloadDir(folder));
    const std::wstring package = folder + window->GetLocalFileName();
    auto& files = platform::fileSystem();
    ASSERT_TRUE(WriteFile(package, "package"));
    ASSERT_TRUE(WriteFile(package + L".xml", "tasks"));
    ASSERT_TRUE(WriteFile(folder + L"other.txt", "kept"));

    window->DeleteDownloadedFiles();
    EXPECT_FALSE(files.exists(package));
    EXPECT_FALSE(files.exists(package + L".xml"));
    EXPECT_TRUE(files.exists(folder + L"other.txt"));
    window->DeleteDownloadedFiles();  // nothing there: nothing happens
    EXPECT_TRUE(files.exists(folder + L"other.txt"));
}

// The install thread sets the URL in use and appends the fallback link while the UI thread reads
// both for the failed page's advice link.
TEST(UrlChoice, UrlStateIsSharedSafelyBetweenTheInstallAndUiThreads)
{
    // The install thread writes setup-0, setup-1 and so on, and it appends the page link when i is
    // 0, 100, 200 and so on.
    UrlWindow window;
    constexpr int Reads = 2000;
    constexpr int AppendEvery = 100;
    std::atomic<bool> reading{true};
    std::atomic<int> writes{0};
    std::thread install([&] {
        while (reading) {
            const int i = writes.load();
            window->SetDownloadUrl(L"https://127.0.0.1/setup-" + std::to_wstring(i) + L".exe");
            if (i % AppendEvery == 0) window->AppendDownloadUrl(L"https://127.0.0.1/page-link.exe");
            writes = i + 1;
        }
    });
    // The reads start only once the install thread writes, so the two overlap.
    while (writes == 0) std::this_thread::yield();
    for (int i = 0; i < Reads; ++i) {
        const std::wstring url = window->GetDownloadUrl();
        // rfind at position 0 tests for the prefix, so every read must yield one whole URL that
        // the install thread wrote.
        EXPECT_EQ(url.rfind(L"https://127.0.0.1/setup-", 0), 0u) << url;
        EXPECT_GE(window->GetDownloadUrls().size(), 2u);
    }
    reading = false;
    install.join();
    // The last URL written has the number writes - 1, because writes is raised after each
    // SetDownloadUrl.
    EXPECT_EQ(window->GetDownloadUrl(), L"https://127.0.0.1/setup-" + std::to_wstring(writes - 1) + L".exe");
    // The appends happen for i = 0, 100, … below writes, which is writes/100 rounded up; with 250
    // writes that is 3 appends, so 5 URLs in all.
    EXPECT_EQ(window->GetDownloadUrls().size(), 2u + (writes + AppendEvery - 1) / AppendEvery);
}

}  // namespace

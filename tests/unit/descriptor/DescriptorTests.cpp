// The descriptor as the set-up builds it: from the log service's reply (the simulator on loopback)
// or, after three failed attempts, from the skin's embedded configure.xml.
#include <filesystem>
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "DescriptorTestWorld.h"
#include "RunLogCapture.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"

using namespace desctest;

namespace {

// The three ids every descriptor here is built with; the query sends each padded to eight digits,
// so 141 goes out as 00000141.
constexpr int DownloaderId = 141;
constexpr int LanguageId = 1033;
constexpr int SiteId = 101;

// Each test needs the loopback service up and the layout built before it starts; ClearTrace
// empties the trace file so a test counts only the lines its own attempts write.
class Descriptor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.started());
        ASSERT_TRUE(layout.built());
        ClearTrace();
    }

    DescriptorService service;
    MainLayout layout;
};

// One reply and what it must load; name becomes the gtest parameter name, and an empty reply means
// the simulator answers as it does by default.
struct ReplyCase {
    const char* name;
    std::string reply;
    std::function<void(const CConfigure&)> check;
};

// Wraps the elements in an XML declaration and the Downloader root element the loader reads fields
// from.
std::string Reply(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Downloader>" + elements + "</Downloader>";
}

// Letters beyond ASCII: Greek, CJK and one character outside the basic plane.
const std::string Utf8Name = "Ka\xCE\xBB\xCE\xB7 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA6";
// The wide text that Utf8Name must decode to when read as UTF-8; the last character is one code
// point outside the basic plane.
const std::wstring WideName = L"Ka\u03BB\u03B7 \u65E5\u672C \U0001F4E6";

const std::vector<ReplyCase> ReplyCases = {
    {"TheSimulatorsUsualReply", "",
     [](const CConfigure& d) {
         // This case sends no reply of its own, so these values come from the simulator's default
         // answer.
         EXPECT_EQ(d.Software_id, 6);
         EXPECT_EQ(d.Software_name, L"Veskarodin Korvane");
         EXPECT_EQ(d.Software_version, L"1.0.0.0");
         EXPECT_EQ(d.Process_name, L"Ravelmoor.exe");
         EXPECT_EQ(d.Language_id, LanguageId);
         EXPECT_TRUE(d.downloadUrls.empty());
     }},
    {"AnEmptyRootLeavesEveryFieldAsConstructed", "<Downloader/>",
     [](const CConfigure& d) {
         // With no child elements, the ids keep the constructor's values and Downloader_type keeps
         // its constructed 3.
         EXPECT_EQ(d.Downloader_id, DownloaderId);
         EXPECT_EQ(d.Site_id, SiteId);
         EXPECT_EQ(d.Language_id, LanguageId);
         EXPECT_EQ(d.Software_id, 0);
         EXPECT_EQ(d.Filesize, 0);
         EXPECT_EQ(d.Downloader_type, 3);
         // Each text field is checked through a pointer; a failure prints the field's text
         // narrowed to bytes.
         for (const std::wstring* text :
              {&d.Software_name, &d.Software_version, &d.Download_url, &d.Md5, &d.Process_name, &d.Install_url,
               &d.Banner_url, &d.Licensefile_url, &d.Extra_download_url, &d.Md5_extra, &d.Cnet_download_url})
             EXPECT_TRUE(text->empty()) << Utf16Narrow(*text);
         EXPECT_TRUE(d.downloadUrls.empty());
     }},
    {"NumbersAreReadAsScanfReadsThem",
     Reply("<Downloader_id>x141</Downloader_id><Site_id> \t 42abc</Site_id><Software_id>+7</Software_id>"
           "<Filesize>\n-5000000000 bytes</Filesize><Downloader_type></Downloader_type>"),
     [](const CConfigure& d) {
         // "x141" has no leading digit, so nothing is read and the constructor's 141 stays; " \t
         // 42abc" skips the blanks and stops at 'a' for 42; "+7" gives 7; "-5000000000" needs a
         // 64-bit Filesize; the empty element leaves 3.
         EXPECT_EQ(d.Downloader_id, DownloaderId);
         EXPECT_EQ(d.Site_id, 42);
         EXPECT_EQ(d.Software_id, 7);
         EXPECT_EQ(d.Filesize, -5000000000LL);
         EXPECT_EQ(d.Downloader_type, 3);
     }},
    {"ARepeatedElementKeepsTheLastAndOneUrlMakesOneCandidate",
     Reply("<Md5>first</Md5><Md5>second</Md5><Extra_download_url>https://127.0.0.1/e/k.exe</Extra_download_url>"),
     [](const CConfigure& d) {
         // The second Md5 overwrites the first; with only Extra_download_url present, downloadUrls
         // holds that one URL.
         EXPECT_EQ(d.Md5, L"second");
         EXPECT_EQ(d.downloadUrls, std::vector<std::wstring>{L"https://127.0.0.1/e/k.exe"});
     }},
    {"BothUrlsAreCandidatesInOrder",
     Reply("<Extra_download_url>https://127.0.0.1/b.exe</Extra_download_url>"
           "<Download_url>http://127.0.0.1/a.exe</Download_url>"),
     [](const CConfigure& d) {
         // Download_url comes first although the reply lists it second, so the candidate order
         // follows the fields, not the document.
         EXPECT_EQ(d.downloadUrls, (std::vector<std::wstring>{L"http://127.0.0.1/a.exe", L"https://127.0.0.1/b.exe"}));
     }},
    {"TheNameIsUtf8AndTheVersionAnsi",
     Reply("<Software_name>" + Utf8Name + "</Software_name><Software_version>" + Utf8Name + "</Software_version>"),
     [](const CConfigure& d) {
         // The same bytes are decoded as UTF-8 for the name and through the ANSI code page for the
         // version, so the two results differ.
         EXPECT_EQ(d.Software_name, WideName);
         EXPECT_EQ(d.Software_version, platform::multiByteToWide(Utf8Name, platform::CodePageAnsi));
         EXPECT_NE(d.Software_version, WideName);
     }},
    {"TextKeepsItsBlanksAndDecodesReferences",
     Reply("<Md5>  a &amp; b&#x41;&lt; </Md5><Install_url><![CDATA[<raw>]]></Install_url><Md5_extra/>"
           "<!-- Banner_url --><Unknown>x</Unknown>"),
     [](const CConfigure& d) {
         // Leading and trailing blanks survive, &amp;, &#x41; and &lt; decode to "&", "A" and "<",
         // CDATA is taken as it stands, and the comment and unknown element set nothing.
         EXPECT_EQ(d.Md5, L"  a & bA< ");
         EXPECT_EQ(d.Install_url, L"<raw>");
         EXPECT_EQ(d.Md5_extra, L"");
         EXPECT_EQ(d.Banner_url, L"");
     }},
};

// Adds the ReplyCase parameter to the fixture so each case gets the same SetUp.
class DescriptorReply : public Descriptor, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DescriptorReply, LoadsFromTheServiceOnTheFirstAttempt)
{
    // An empty reply leaves the simulator's default answer in place.
    if (!GetParam().reply.empty()) service.answer(GetParam().reply);
    CConfigure descriptor(DownloaderId, LanguageId, SiteId, layout.manager());
    LoadAsTheSetUpDoes(descriptor, layout.manager());

    EXPECT_EQ(descriptor.loadState, CConfigure::Loaded);
    EXPECT_EQ(descriptor.loadSource, CConfigure::Xml);
    // Each attempt writes a start line and a result line, so two lines mean the first attempt
    // succeeded.
    EXPECT_EQ(TraceLines().size(), 2u);
    GetParam().check(descriptor);
}

// Cases are named by their name field, so each name must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Replies, DescriptorReply, ::testing::ValuesIn(ReplyCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST_F(Descriptor, TheQueryCarriesTheDownloaderIdAsSoftwareIdInEightDigits)
{
    CConfigure descriptor(DownloaderId, LanguageId, SiteId);
    descriptor.GetDownloaderInfo();

    const auto records = service.simulator().recordsFor("QueryDownloader");
    ASSERT_EQ(records.size(), 1u);
    // The downloader id is sent under the SoftWareID field, zero-padded to eight digits, as are
    // the language and site ids.
    EXPECT_EQ(records[0].field("SoftWareID"), "00000141");
    EXPECT_EQ(records[0].field("LanguageId"), "00001033");
    EXPECT_EQ(records[0].field("SiteID"), "00000101");
    ASSERT_NE(descriptor.replyText, nullptr);
    // replyText keeps the raw reply, here the simulator's default one with Software_id 6.
    EXPECT_NE(std::string(descriptor.replyText).find("<Software_id>6</Software_id>"), std::string::npos);
}

// Each failed attempt is one query of three failed requests.
TEST_F(Descriptor, ThreeFailedQueriesLeaveSixTraceLinesAndTheEmbeddedDescriptor)
{
    // Three attempts of three requests each make nine requests, so failing the first nine fails
    // every attempt.
    service.failFirst(9);
    CConfigure descriptor(DownloaderId, LanguageId, SiteId, layout.manager());
    LoadAsTheSetUpDoes(descriptor, layout.manager());

    const std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 6u);
    // A date and time of 19 characters plus one blank: the first 20 characters of each line.
    const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_GE(line.size(), 20u);
        EXPECT_TRUE(std::regex_match(line.substr(0, 20), stamp)) << line;
        // Even lines announce an attempt and odd lines report its -1 result, three pairs in all.
        EXPECT_EQ(line.substr(20), i % 2 == 0 ? "GetDownloaderInfo..." : "GetDownloaderInfo return -1");
    }
    EXPECT_EQ(service.simulator().recordsFor("QueryDownloader").size(), 9u);

    EXPECT_EQ(descriptor.loadState, CConfigure::Loaded);
    EXPECT_EQ(descriptor.loadSource, CConfigure::File);
    // With the file as source, the ids keep the constructor's values and the remaining fields come
    // from the embedded layout.
    EXPECT_EQ(descriptor.Downloader_id, 141);
    EXPECT_EQ(descriptor.Site_id, 101);
    EXPECT_EQ(descriptor.Language_id, 1033);
    EXPECT_EQ(descriptor.Software_id, 0);
    EXPECT_EQ(descriptor.Filesize, 0);
    EXPECT_EQ(descriptor.Software_name, L"Veskarodin Korvane");
    EXPECT_EQ(descriptor.Software_version, L"1.0.0.0");
    EXPECT_EQ(descriptor.Process_name, L"Ravelmoor.exe");
    EXPECT_TRUE(descriptor.Md5.empty());
    EXPECT_TRUE(descriptor.Md5_extra.empty());
    EXPECT_TRUE(descriptor.Cnet_download_url.empty());
    EXPECT_EQ(descriptor.Downloader_type, 3);
    const std::wstring host = KORVANE_TEST_DOWNLOAD_HOST;
    EXPECT_EQ(descriptor.downloadUrls,
              (std::vector<std::wstring>{L"http://" + host + L"/downloads/korvane_setup.exe",
                                         L"https://" + host + L"/downloads/extra/korvane_setup.exe"}));
}

TEST_F(Descriptor, AQueryThatRecoversOnTheSecondAttemptLoadsTheReply)
{
    // Only the first attempt's three requests fail, so the second attempt succeeds and the trace
    // has two pairs.
    service.failFirst(3);
    CConfigure descriptor(DownloaderId, LanguageId, SiteId, layout.manager());
    LoadAsTheSetUpDoes(descriptor, layout.manager());

    const std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(20), "GetDownloaderInfo return -1");
    EXPECT_EQ(lines[3].substr(20), "GetDownloaderInfo return 0");
    // The second attempt's reply is the simulator's default, hence Software_id 6.
    EXPECT_EQ(descriptor.loadSource, CConfigure::Xml);
    EXPECT_EQ(descriptor.Software_id, 6);
}

TEST_F(Descriptor, RepliesThatAreNotADocumentFallBackToTheEmbeddedFile)
{
    for (const std::string& reply : {std::string(), std::string("<Downloader><Download_url>"),
                                     std::string("plain text"), std::string("<!-- only a comment -->")}) {
        // SetUp cleared the trace once; each reply here needs its own count of six lines.
        ClearTrace();
        service.answer(reply);
        CConfigure descriptor(DownloaderId, LanguageId, SiteId, layout.manager());
        LoadAsTheSetUpDoes(descriptor, layout.manager());
        EXPECT_EQ(descriptor.loadSource, CConfigure::File) << reply;
        const std::vector<std::string> lines = TraceLines();
        ASSERT_EQ(lines.size(), 6u) << reply;
        // The request itself succeeds with 0, but a reply that parses to no document still counts
        // as a failed attempt, so all three run before the file is used.
        EXPECT_EQ(lines[5].substr(20), "GetDownloaderInfo return 0") << reply;
    }
}

TEST_F(Descriptor, AQueryIsMadeWhenTheTraceFileCannotBeOpened)
{
    // A directory at the trace file's path stops the trace file from opening; the query and the
    // load must go ahead anyway.
    std::filesystem::create_directory(TraceHostPath());
    CConfigure descriptor(DownloaderId, LanguageId, SiteId);
    descriptor.GetDownloaderInfo();
    EXPECT_EQ(descriptor.LoadFromXml(), 1);
    EXPECT_EQ(service.simulator().recordsFor("QueryDownloader").size(), 1u);
    // Removing the directory lets later tests write the trace again.
    std::filesystem::remove(TraceHostPath());
}

TEST_F(Descriptor, ResetKeepsTheIdsTheTypeAndTheExtraFields)
{
    service.answer(
        Reply("<Software_id>6</Software_id><Downloader_type>1</Downloader_type><Md5>m</Md5>"
              "<Md5_extra>e</Md5_extra><Download_url>http://127.0.0.1/a.exe</Download_url>"
              "<Extra_download_url>http://127.0.0.1/b.exe</Extra_download_url>"
              "<Cnet_download_url>http://127.0.0.1/c</Cnet_download_url><Filesize>9</Filesize>"));
    CConfigure descriptor(DownloaderId, LanguageId, SiteId);
    descriptor.GetDownloaderInfo();
    ASSERT_EQ(descriptor.LoadFromXml(), 1);
    // Reset clears what was loaded and the load state, but keeps the ids, Downloader_type,
    // Md5_extra, Extra_download_url and Cnet_download_url, so the reply's type 1 survives.
    EXPECT_EQ(descriptor.Reset(), 1);

    EXPECT_EQ(descriptor.loadState, CConfigure::NotLoaded);
    EXPECT_EQ(descriptor.loadSource, CConfigure::Nothing);
    EXPECT_EQ(descriptor.Software_id, 0);
    EXPECT_EQ(descriptor.Filesize, 0);
    EXPECT_TRUE(descriptor.Md5.empty());
    EXPECT_TRUE(descriptor.Download_url.empty());
    EXPECT_TRUE(descriptor.downloadUrls.empty());
    EXPECT_EQ(descriptor.Downloader_id, DownloaderId);
    EXPECT_EQ(descriptor.Downloader_type, 1);
    EXPECT_EQ(descriptor.Md5_extra, L"e");
    EXPECT_EQ(descriptor.Extra_download_url, L"http://127.0.0.1/b.exe");
    EXPECT_EQ(descriptor.Cnet_download_url, L"http://127.0.0.1/c");
}

TEST_F(Descriptor, PrintContentWritesTheSourceLineAndSixteenFieldLines)
{
    // Both captures write the same file in the temp folder, opened through its host path.
    const std::string logFile = platform::fileSystem().hostPath(platform::knownFolders().temp() + L"content.log");
    {
        // The inner scope ends the first capture before the second one opens the same file.
        testsupport::RunLogCapture log(logFile);
        CConfigure fresh(DownloaderId, LanguageId, SiteId);
        EXPECT_EQ(fresh.printContent(), 1);
        // rfind at position 0 tests that the text begins with the source line of a descriptor that
        // was never loaded.
        EXPECT_EQ(log.text().rfind(" Configure Load From Nothing! \n", 0), 0u) << log.text();
    }
    testsupport::RunLogCapture log(logFile);
    CConfigure descriptor(DownloaderId, LanguageId, SiteId);
    // Loads straight from the layout without a query, so the source line reads File.
    descriptor.LoadFromFile(layout.manager());
    descriptor.printContent();
    const std::wstring host = KORVANE_TEST_DOWNLOAD_HOST;
    const std::string expected =
        " Configure Load From File! \n"
        " [File ContentLength]: 0\n"
        " [Downloader Id]: 141\n"
        " [SoftWare Id]: 0\n"
        " [Site Id]: 101\n"
        " [Language Id]: 1033\n"
        " [Software Name]: Veskarodin Korvane\n"
        " [Software Version]: 1.0.0.0\n"
        " [Remote Path]: http://" +
        Utf16Narrow(host) +
        "/downloads/korvane_setup.exe\n"
        " [MD5 String]: \n"
        " [Process Name]: Ravelmoor.exe\n"
        " [Install Url]: \n"
        " [Banner Url]: \n"
        " [Licensefile Url]: \n"
        " [Extra Download Url]: https://" +
        Utf16Narrow(host) +
        "/downloads/extra/korvane_setup.exe\n"
        " [Cnet Download Url]: \n"
        " [MD5 Extra String]: \n";
    // The whole capture must match: the source line, then sixteen field lines in this order.
    EXPECT_EQ(log.text(), expected);
}

TEST(DescriptorText, AnsiToWideUsesTheAnsiCodePageAndTakesNull)
{
    // A null pointer gives an empty string.
    EXPECT_EQ(CConfigure::AnsiToWide(nullptr), L"");
    EXPECT_EQ(CConfigure::AnsiToWide("caf\xE9"), platform::multiByteToWide("caf\xE9", platform::CodePageAnsi));
}

}  // namespace

// Replies written to break out: whatever the service sends, the names the setup joins to paths
// stay one component under their folder, only http(s) URLs become candidates, numbers that do not
// fit leave their fields alone, and nothing crashes.
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DescriptorTestWorld.h"
#include "uikit/DialogBuilder.h"

using namespace desctest;

namespace {

// The same ids as the descriptor tests, so the constructor's values are known when a reply leaves
// a field alone.
constexpr int DownloaderId = 141;
constexpr int LanguageId = 1033;
constexpr int SiteId = 101;
// One path component holds at most 255 UTF-16 units.
constexpr size_t ComponentLimit = 255;

// Counts UTF-16 units: a wchar_t above 0xFFFF counts as two, while with 16-bit wchar_t a pair is
// already two elements; either way L"a\U0001F4E6" is 3 units.
size_t Utf16Units(const std::wstring& text)
{
    size_t units = 0;
    for (wchar_t c : text) {
        const uint32_t code = static_cast<uint32_t>(c);
        units += code > 0xFFFF ? 2 : 1;
    }
    return units;
}

// Only text is lowered, so prefix must already be lowercase; text shorter than prefix never
// matches.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(text[i])) != prefix[i]) return false;
    return true;
}

// One name that cannot leave the folder it is joined to, nor name a device or a stream.
::testing::AssertionResult StaysInItsFolder(const std::wstring& name)
{
    // An empty name, "." or ".." would resolve to the folder itself or its parent.
    if (name.empty() || name == L"." || name == L"..") {
        return ::testing::AssertionFailure() << "'" << Utf16Narrow(name) << "'";
    }
    for (wchar_t c : name) {
        // Control characters and path-reserved characters fail; ':' catches both a drive prefix
        // and a stream suffix.
        if (c < 0x20 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            return ::testing::AssertionFailure() << "character " << int(c) << " in " << Utf16Narrow(name);
    }
    if (name.back() == L'.' || name.back() == L' ') return ::testing::AssertionFailure() << "trailing dot or blank";
    if (Utf16Units(name) > ComponentLimit) return ::testing::AssertionFailure() << Utf16Units(name) << " units";
    // The stem runs up to the first dot and is uppercased, so "com1.txt" is compared as "COM1".
    std::wstring stem = name.substr(0, name.find(L'.'));
    for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"COM1", L"LPT1", L"COM9"})
        if (stem == device) return ::testing::AssertionFailure() << "device " << Utf16Narrow(name);
    return ::testing::AssertionSuccess();
}

// Checks the fields a set-up joins to paths or fetches from: the safe software name always,
// Process_name when set, the raw name's 259-unit cap, and the http(s) gate on every URL field and
// candidate.
void ExpectNothingLeavesItsPlace(const CConfigure& d)
{
    EXPECT_TRUE(StaysInItsFolder(d.SafeSoftwareName()));
    // A reply without the element leaves the name empty, as after construction.
    if (!d.Process_name.empty()) {
        EXPECT_TRUE(StaysInItsFolder(d.Process_name));
    }
    EXPECT_LE(Utf16Units(d.Software_name), 259u);
    for (const std::wstring* url : {&d.Download_url, &d.Extra_download_url, &d.Cnet_download_url})
        EXPECT_TRUE(url->empty() || StartsWithNoCase(*url, L"http://") || StartsWithNoCase(*url, L"https://"))
            << Utf16Narrow(*url);
    for (const std::wstring& url : d.downloadUrls)
        EXPECT_TRUE(StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://")) << Utf16Narrow(url);
}

std::string Reply(const std::string& elements)
{
    // No XML declaration, unlike the descriptor tests' Reply, so the loader must also accept a
    // bare root.
    return "<Downloader>" + elements + "</Downloader>";
}

std::string Element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

// Longer than both the 255-unit component limit and the 259-unit name cap.
const std::string Long(10000, 'n');

// The outcome test below picks entries by index (0, 2, 5, 7, 10, 12, 14 to 16, 18, 19), so entries
// must keep their order.
const std::vector<std::string> HostileReplies = {
    Reply(Element("Software_name", "..\\..\\..\\Windows\\System32") + Element("Process_name", "..\\..\\cmd.exe")),
    Reply(Element("Software_name", "../../etc/passwd") + Element("Process_name", "/bin/sh")),
    Reply(Element("Software_name", "..") + Element("Process_name", "..")),
    Reply(Element("Software_name", "C:\\Windows") + Element("Process_name", "C:cmd.exe")),
    Reply(Element("Software_name", "\\\\127.0.0.1\\share\\x") + Element("Process_name", "Ravelmoor.exe:stream")),
    Reply(Element("Software_name", "CON") + Element("Process_name", "com1.txt")),
    Reply(Element("Software_name", "nul.tar.gz") + Element("Process_name", "LPT9 .exe")),
    Reply(Element("Software_name", "Korvane&quot; /D=C:\\evil &quot;") + Element("Process_name", "a\"b'c.exe")),
    Reply(Element("Software_name", "name. . .") + Element("Process_name", "run.exe .. ")),
    Reply(Element("Software_name", "a&#13;&#10;b\x1b[31m") + Element("Process_name", "&#9;tab&#127;.exe")),
    Reply(Element("Software_name", "") + Element("Process_name", "")),
    Reply(Element("Software_name", "<b>bold</b>") + Element("Process_name", "<i/>")),
    Reply(Element("Software_name", Long) + Element("Process_name", Long + ".exe")),
    Reply(Element("Software_name", "\xFF\xFE\xC0\xAF..\xC0\xAF") + Element("Process_name", "\x80\x9F.exe")),
    Reply(Element("Download_url", "file:///C:/Windows/win.ini") + Element("Extra_download_url", "FILE://host/x.exe") +
          Element("Cnet_download_url", "file:///etc/passwd")),
    Reply(Element("Download_url", "ftp://127.0.0.1/a.exe") + Element("Extra_download_url", "\\\\host\\share\\a.exe") +
          Element("Cnet_download_url", "javascript:alert(1)")),
    Reply(Element("Download_url", "//127.0.0.1/a.exe") + Element("Extra_download_url", " http://127.0.0.1/a.exe") +
          Element("Cnet_download_url", "httpx://127.0.0.1/")),
    Reply(Element("Download_url", "http://127.0.0.1/../../..\\..\\evil.exe") +
          Element("Extra_download_url", "https://127.0.0.1/" + Long + ".exe")),
    Reply(Element("Downloader_id", "99999999999999999999") + Element("Site_id", "2147483648") +
          Element("Software_id", "-2147483649") + Element("Filesize", "9223372036854775808") +
          Element("Downloader_type", "1e400")),
    "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
        Reply(Element("Software_name", "&b;&b;&b;") + Element("Md5", "&b;")),
    std::string(100000, '<'),
    [] {
        // 10000 opening tags that are never closed.
        std::string deep;
        for (int i = 0; i < 10000; ++i) deep += "<Software_name>";
        return deep;
    }(),
    [] {
        std::string many;
        // 10000 Md5 elements, each followed by a comment that names a field but must set nothing.
        for (int i = 0; i < 10000; ++i) many += Element("Md5", std::to_string(i)) + "<!-- Process_name -->";
        return Reply(many);
    }(),
};

// This fixture has no SetUp, so the test checks the service and layout itself.
class HostileReply : public ::testing::TestWithParam<size_t> {
protected:
    DescriptorService service;
    MainLayout layout;
};

TEST_P(HostileReply, NothingLeavesItsPlace)
{
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(layout.built());
    service.answer(HostileReplies[GetParam()]);
    CConfigure descriptor(DownloaderId, LanguageId, SiteId, layout.manager());
    LoadAsTheSetUpDoes(descriptor, layout.manager());

    // Whatever the reply, the descriptor ends up loaded, from the reply or from the embedded file.
    EXPECT_EQ(descriptor.loadState, CConfigure::Loaded);
    ExpectNothingLeavesItsPlace(descriptor);
}

// Parameters are indices into the corpus, so failures are reported by number.
INSTANTIATE_TEST_SUITE_P(Corpus, HostileReply, ::testing::Range<size_t>(0, HostileReplies.size()));

// What the corpus promises beyond "in its place", case by case.
TEST(HostileReplyOutcome, NamesShownRawAreMadeSafeWhereTheyFormPaths)
{
    DescriptorService service;
    MainLayout layout;
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(layout.built());
    // One query and one parse, without the set-up's three attempts, so each result shows what the
    // reply alone produced.
    auto load = [&](const std::string& reply) {
        service.answer(reply);
        auto descriptor = std::make_unique<CConfigure>(DownloaderId, LanguageId, SiteId, layout.manager());
        descriptor->GetDownloaderInfo();
        descriptor->LoadFromXml();
        return descriptor;
    };

    auto traversal = load(HostileReplies[0]);
    // Software_name keeps the raw text; only SafeSoftwareName turns separators into '_', while
    // Process_name is stored already made safe.
    EXPECT_EQ(traversal->Software_name, L"..\\..\\..\\Windows\\System32");
    EXPECT_EQ(traversal->SafeSoftwareName(), L".._.._.._Windows_System32");
    EXPECT_EQ(traversal->Process_name, L".._.._cmd.exe");

    auto dots = load(HostileReplies[2]);
    // ".." has nothing left once made safe, so both names fall back to their defaults.
    EXPECT_EQ(dots->SafeSoftwareName(), L"Veskarodin Korvane");
    EXPECT_EQ(dots->Process_name, L"Ravelmoor.exe");

    auto devices = load(HostileReplies[5]);
    // Device names gain a leading '_' whatever their case or extension.
    EXPECT_EQ(devices->SafeSoftwareName(), L"_CON");
    EXPECT_EQ(devices->Process_name, L"_com1.txt");

    auto quotes = load(HostileReplies[7]);
    EXPECT_EQ(quotes->Software_name, L"Korvane\" /D=C:\\evil \"");
    // Quotes, slashes, backslashes and colons become '_'; blanks and '=' are kept.
    EXPECT_EQ(quotes->SafeSoftwareName(), L"Korvane_ _D=C__evil _");

    auto empty = load(HostileReplies[10]);
    // An empty raw name stays empty, but the safe name falls back.
    EXPECT_EQ(empty->Software_name, L"");
    EXPECT_EQ(empty->SafeSoftwareName(), L"Veskarodin Korvane");
    EXPECT_EQ(empty->Process_name, L"Ravelmoor.exe");

    auto longNames = load(HostileReplies[12]);
    // The raw name is cut to 259 units.
    EXPECT_EQ(longNames->Software_name, std::wstring(259, L'n'));

    // Replies 14 to 16 carry only non-http URLs: each is dropped, and the reply still counts as
    // loaded from XML.
    for (size_t fileUrls : {14u, 15u, 16u}) {
        auto schemes = load(HostileReplies[fileUrls]);
        EXPECT_EQ(schemes->loadSource, CConfigure::Xml);
        EXPECT_TRUE(schemes->Download_url.empty());
        EXPECT_TRUE(schemes->Extra_download_url.empty());
        EXPECT_TRUE(schemes->Cnet_download_url.empty());
        EXPECT_TRUE(schemes->downloadUrls.empty());
    }

    auto numbers = load(HostileReplies[18]);
    // Values beyond int or int64 leave the fields as constructed, but "1e400" is read up to 'e' as
    // 1.
    EXPECT_EQ(numbers->Downloader_id, DownloaderId);
    EXPECT_EQ(numbers->Site_id, SiteId);
    EXPECT_EQ(numbers->Software_id, 0);
    EXPECT_EQ(numbers->Filesize, 0);
    EXPECT_EQ(numbers->Downloader_type, 1);

    auto entities = load(HostileReplies[19]);
    // Nested entities must not expand without bound.
    EXPECT_LT(entities->Md5.size(), 1000u);
}

TEST(HostileReplyOutcome, ANameIsCutAt259UnitsWithoutSplittingAPair)
{
    DescriptorService service;
    ASSERT_TRUE(service.started());
    // 258 letters and one character outside the basic plane: the pair would be the 259th and 260th unit.
    service.answer(Reply(Element("Software_name", std::string(258, 'a') + "\xF0\x9F\x93\xA6z")));
    CConfigure descriptor(DownloaderId, LanguageId, SiteId);
    descriptor.GetDownloaderInfo();
    ASSERT_EQ(descriptor.LoadFromXml(), 1);
    EXPECT_EQ(descriptor.Software_name, std::wstring(258, L'a'));
}

// The embedded layout is ours, but its URLs and names pass the same gates; a missing label leaves
// its field as Reset left it.
TEST(HostileEmbeddedFile, GatesApplyAndMissingLabelsLeaveTheirFields)
{
    // A Product_config layout as the skin carries one, with no labels for the ids, so those keep
    // the constructor's 7 and 9.
    const std::string layoutXml =
        "<VerticalLayout><VerticalLayout name=\"Product_config\" visible=\"false\">"
        "<Label name=\"Software_name\" text=\"..\\..\\x\" />"
        "<Label name=\"Process_name\" text=\"..\\Ravelmoor.exe\" />"
        "<Label name=\"Download_url\" text=\"file:///C:/Windows/win.ini\" />"
        "<Label name=\"Extra_download_url\" text=\"https://127.0.0.1/extra/k.exe\" />"
        "<Label name=\"Cnet_download_url\" text=\"ftp://127.0.0.1/\" />"
        "<Label name=\"Filesize\" text=\"12abc\" />"
        "</VerticalLayout></VerticalLayout>";
    uikit::PaintManager manager;
    uikit::DialogBuilder builder;
    ASSERT_TRUE(manager.AttachDialog(builder.CreateFromXml(layoutXml, nullptr, nullptr, &manager)));

    CConfigure descriptor(7, 1033, 9);
    EXPECT_EQ(descriptor.LoadFromFile(&manager), 1);
    EXPECT_EQ(descriptor.loadSource, CConfigure::File);
    EXPECT_EQ(descriptor.Downloader_id, 7);
    EXPECT_EQ(descriptor.Site_id, 9);
    // "12abc" is read up to the first non-digit, giving 12.
    EXPECT_EQ(descriptor.Filesize, 12);
    EXPECT_EQ(descriptor.Software_name, L"..\\..\\x");
    EXPECT_EQ(descriptor.SafeSoftwareName(), L".._.._x");
    EXPECT_EQ(descriptor.Process_name, L".._Ravelmoor.exe");
    EXPECT_TRUE(descriptor.Download_url.empty());
    EXPECT_TRUE(descriptor.Cnet_download_url.empty());
    // Download_url (file) and Cnet_download_url (ftp) are refused, so the extra URL is the only
    // candidate.
    EXPECT_EQ(descriptor.downloadUrls, std::vector<std::wstring>{L"https://127.0.0.1/extra/k.exe"});
    ExpectNothingLeavesItsPlace(descriptor);
}

}  // namespace

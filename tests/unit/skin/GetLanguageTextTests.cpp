// FuntionImpl::GetLanguageText and the LanguageIndex tables.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "src/FuntionImpl.h"
#include "src/LanguageIndex.h"
#include "SkinTestArchive.h"
#include "uikit/ResourceRegistry.h"

using namespace skin_test;

namespace {

// Passes an out string that already holds stale text and checks that the returned string equals
// out. So a lookup that misses must overwrite the stale text with an empty string.
std::wstring Lookup(const wchar_t* page, const wchar_t* key, int index)
{
    std::wstring out = L"stale text";
    const std::wstring returned = FuntionImpl::GetLanguageText(out, page, key, index);
    EXPECT_EQ(returned, out);
    return out;
}

// The text of a label read straight from a named language file.
std::wstring ReadDirectly(const std::wstring& file, const std::wstring& page, const std::wstring& key)
{
    // Parses the named file on its own and walks page, then key, with FindControl, giving an
    // answer that does not go through GetLanguageText; a missing control reads as <missing>.
    std::unique_ptr<uikit::Control> root = Build(L"language/" + file);
    uikit::Control* p = root ? root->FindControl(page) : nullptr;
    uikit::Control* k = p ? p->FindControl(key) : nullptr;
    return k ? k->GetText() : L"<missing>";
}

}  // namespace

TEST(LanguageIndexTables, TwentyFilesThenTwentyLicenceControlsInIndexOrder)
{
    // Each index must give the same entry through the arrays, the table struct and the
    // bounds-checked accessors.
    for (int i = 0; i < LanguageCount; ++i) {
        EXPECT_EQ(LanguageTables.fileNames[i], LanguageFiles[i]) << i;
        EXPECT_EQ(LanguageTables.licenseControls[i], LicenseControls[i]) << i;
        EXPECT_EQ(LanguageFileName(i), LanguageTables.fileNames[i]);
        EXPECT_EQ(LicenseControlName(i), LanguageTables.licenseControls[i]);
    }
    // Indexes outside 0 to 19, including the extremes of int, must give null rather than reaching
    // into another row.
    for (int outside : {-1, 20, 21, INT_MIN, INT_MAX}) {
        EXPECT_EQ(LanguageFileName(outside), nullptr) << outside;
        EXPECT_EQ(LicenseControlName(outside), nullptr) << outside;
    }
}

TEST(GetLanguageText, LooksUpOneTextByPageAndKey)
{
    // The cases are a hit on each page, misses by page, by key and by case, indexes outside the
    // table, and a null page or key; every miss gives the empty text.
    const struct {
        int index;
        const wchar_t* page;
        const wchar_t* key;
        const wchar_t* expected;
    } cases[] = {
        {0, L"install_page", L"retry_btn", L"Try again"},
        {0, L"message_page", L"ClickShortcutToLaunchText",
         L"After the program is installed, please click the Veskarodin Korvane shortcut on the desktop to launch "
         L"the program."},
        {0, L"install_page", L"YesText", L""},      // a key of the other page
        {0, L"install_page", L"no_such_key", L""},  // a key the page lacks
        {0, L"install_page", L"Retry_Btn", L""},    // names are case-sensitive
        {0, L"no_such_page", L"retry_btn", L""},
        {1, L"message_page", L"OkButtonText", L"OK"},
        {12, L"install_page", L"retry_btn", L"Opnieuw proberen"},
        {-1, L"install_page", L"retry_btn", L""},
        {20, L"install_page", L"retry_btn", L""},
        {INT_MAX, L"install_page", L"retry_btn", L""},
        {0, nullptr, L"retry_btn", L""},
        {0, L"install_page", nullptr, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lookup(c.page, c.key, c.index), c.expected) << "index " << c.index;
    }
}

TEST(GetLanguageText, EachIndexReadsTheFileOfItsTableRow)
{
    // Index 12 reads language_nederland.xml (beside the licence control license_nederlands).
    for (int i = 0; i < LanguageCount; ++i) {
        for (const auto& [page, key] : {std::pair<const wchar_t*, const wchar_t*>{L"install_page", L"retry_btn"},
                                        {L"message_page", L"ClickShortcutToLaunchText"}}) {
            // The expected text comes from parsing file i directly, so index i is checked against
            // its own row of the table.
            const std::wstring expected = ReadDirectly(LanguageFiles[i], page, key);
            ASSERT_FALSE(expected.empty()) << i;
            EXPECT_EQ(Lookup(page, key, i), expected) << i;
        }
    }
}

TEST(GetLanguageText, SameAnswersFromSeveralThreadsAtOnce)
{
    // The UI thread, the install thread and the launch window's worker all ask.
    std::vector<std::wstring> expected;
    for (int i = 0; i < LanguageCount; ++i)
        expected.push_back(ReadDirectly(LanguageFiles[i], L"install_page", L"start_app"));
    // Each thread has its own counter, so no slot is written by two threads and the vector needs
    // no lock.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                for (int i = 0; i < LanguageCount; ++i) {
                    std::wstring out;
                    // Each thread starts at a different offset (i + t), so at any moment the
                    // threads are asking for different files.
                    FuntionImpl::GetLanguageText(out, L"install_page", L"start_app", (i + t) % LanguageCount);
                    if (out != expected[(i + t) % LanguageCount]) ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

namespace {

// A made-up skin archive in place of the linked one.
class GetLanguageTextWithArchive : public ::testing::Test {
protected:
    void Use(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string error;
        // Builds a zip in memory from the given name and content pairs and puts it in place of zip
        // resource 138, so later lookups read these entries.
        auto archive = uikit::Archive::OpenCopy(MakeZip(entries), &error);
        ASSERT_NE(archive, nullptr) << error;
        uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, 138, archive);
    }
    void TearDown() override
    {
        // Removes the override after each test, so later tests read the linked archive again.
        uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, 138, nullptr);
    }

    static std::string File(const std::string& retryText)
    {
        // Builds a minimal language file: one install_page holding a retry_btn label whose text is
        // retryText.
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><VerticalLayout><VerticalLayout name=\"language_x\">"
               "<VerticalLayout name=\"install_page\"><Label name=\"retry_btn\" text=\"" +
               retryText + "\" /></VerticalLayout></VerticalLayout></VerticalLayout>";
    }
};

}  // namespace

TEST_F(GetLanguageTextWithArchive, IndexPastTheTableNeverReachesTheLicenceNames)
{
    // Reading one entry past the file table would give "license_english", which this archive
    // offers as a language file.
    Use({{"language/language_english.xml", File("from the English file")},
         {"language/license_english", File("read past the table")}});
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 0), L"from the English file");
    // Both out-of-range indexes must give empty text and never the decoy entry.
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 20), L"");
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", -1), L"");
}

TEST_F(GetLanguageTextWithArchive, MissingOrBrokenFilesGiveTheEmptyText)
{
    // The archive holds one well-formed file, one cut off inside a tag and one with no content;
    // every other language file is absent.
    Use({{"language/language_english.xml", File("fine")},
         {"language/language_japanese.xml", "<VerticalLayout><VerticalLayout name=\"install_page\"><Label"},
         {"language/language_spanish.xml", ""}});
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 0), L"fine");
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 1), L"");  // does not parse
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 2), L"");  // not in the archive
    EXPECT_EQ(Lookup(L"install_page", L"retry_btn", 3), L"");  // empty
}

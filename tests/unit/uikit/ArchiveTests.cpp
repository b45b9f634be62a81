/*
 * Tests the zip reader and the registry that hands out shared archives by name and id. The Archive
 * tests build zips in memory with MakeZip and open copies of them through OpenCopy. They check
 * that name lookups ignore slash direction, doubled or leading slashes and letter case, that
 * damaged input fails with a message, and that an entry with an oversized declared size is refused
 * when it is read rather than when the archive is opened. The ResourceRegistry tests rely on an
 * archive linked into the test binary under ZIPRES 4242 that holds hello.xml. Override is
 * process-wide state, so each test that sets it clears it again with nullptr.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "TestZip.h"
#include "uikit/Archive.h"
#include "uikit/DialogBuilder.h"
#include "uikit/ResourceRegistry.h"

using namespace uikit;
using uikit_test::MakeZip;

namespace {

std::vector<std::uint8_t> SampleZip()
{
    // The true flag makes the 3000-byte language file the deflated entry that the tests read back.
    return MakeZip({{"InstallMainWnd.xml", "<Window/>"},
                    {"language/language_english.xml", std::string(3000, 'x'), true},
                    {"skin/gif/bg00.png", "png bytes"}});
}

}  // namespace

TEST(Archive, MatchesNamesWithEitherSlashAndAnyLetterCase)
{
    std::string error;
    auto archive = Archive::OpenCopy(SampleZip(), &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->EntryNames().size(), 3u);

    std::vector<std::uint8_t> bytes;
    for (const wchar_t* path :
         {L"language\\language_english.xml", L"LANGUAGE/Language_English.XML", L"/language//language_english.xml"}) {
        ASSERT_TRUE(archive->Read(path, bytes, &error)) << error;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(3000, 'x'));  // deflated entry
    }
    EXPECT_TRUE(archive->Contains(L"skin\\GIF\\bg00.png"));
    EXPECT_FALSE(archive->Read(L"skin/gif/bg01.png", bytes, &error));
    // A missing entry is reported with "no entry" in the error text.
    EXPECT_NE(error.find("no entry"), std::string::npos);
}

// Every truncation and every flipped byte of a real archive: a clear answer, never a crash, and
// never wrong data reported as good.
TEST(Archive, DamagedBytesGiveAClearFailure)
{
    const std::vector<std::uint8_t> good = SampleZip();
    const std::string english(3000, 'x');
    int refusedOpens = 0, refusedReads = 0;
    // Each probe either fails to open with a message or opens and reads every entry. A read may
    // fail but must then leave data empty, and a successful read of the language file must return
    // exactly its text.
    auto probe = [&](const std::vector<std::uint8_t>& bytes) {
        std::string error;
        auto archive = Archive::OpenCopy(bytes, &error);
        if (!archive) {
            EXPECT_FALSE(error.empty());
            ++refusedOpens;
            return;
        }
        for (const auto& name : archive->EntryNames()) {
            std::vector<std::uint8_t> data;
            // Widens each byte on its own, which is enough for the ASCII names used here.
            std::wstring wide(name.begin(), name.end());
            if (!archive->Read(wide, data, &error)) {
                EXPECT_FALSE(error.empty());
                EXPECT_TRUE(data.empty());
                ++refusedReads;
            } else if (Archive::NormalizeName(name) == "language/language_english.xml") {
                EXPECT_EQ(std::string(data.begin(), data.end()), english);
            }
        }
    };
    // Every prefix from zero bytes up to one byte short, then every single byte inverted.
    for (std::size_t len = 0; len < good.size(); ++len)
        probe(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(len)));
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= 0xFF;
        probe(bad);
    }
    // Both kinds of refusal must happen at least once, so the probes really reach both the open
    // and the read failure paths.
    EXPECT_GT(refusedOpens, 0);
    EXPECT_GT(refusedReads, 0);
    // Garbage and nothing at all.
    probe({});
    // 4096 bytes of 0x50, the first byte of every zip signature, with no valid record among them.
    probe(std::vector<std::uint8_t>(4096, 0x50));
}

TEST(Archive, RefusesEntriesAboveTheSizeLimit)
{
    std::vector<std::uint8_t> zip = MakeZip({{"big.bin", "tiny"}});
    // The central directory's uncompressed size (offset 24 of the record) claims 3 GB.
    std::size_t central = 0;
    // Looks for the central directory signature PK\1\2 and keeps the last match.
    for (std::size_t i = 0; i + 4 <= zip.size(); ++i)
        if (zip[i] == 0x50 && zip[i + 1] == 0x4b && zip[i + 2] == 0x01 && zip[i + 3] == 0x02) central = i;
    ASSERT_NE(central, 0u);
    // Writes 0xC0000000 little-endian, that is 3221225472 bytes.
    zip[central + 24] = 0x00;
    zip[central + 25] = 0x00;
    zip[central + 26] = 0x00;
    zip[central + 27] = 0xC0;
    // Opening still succeeds, because the limit is applied when the entry is read.
    auto archive = Archive::OpenCopy(zip);
    ASSERT_TRUE(archive);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(archive->Read(L"big.bin", bytes, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(ResourceRegistry, LinkedArchiveRegistersItselfBeforeMain)
{
    std::string error;
    auto archive = ResourceRegistry::OpenArchive(L"ZIPRES", 4242, &error);
    ASSERT_TRUE(archive) << error;
    // The name matches regardless of letter case, and the same shared pointer comes back.
    EXPECT_EQ(archive, ResourceRegistry::OpenArchive(L"zipres", 4242));  // opened once, shared
    DialogBuilder builder;
    auto root = builder.Create(L"hello.xml", archive.get());
    ASSERT_TRUE(root) << std::string(builder.GetLastError().begin(), builder.GetLastError().end());
    ASSERT_TRUE(root->FindControl(L"hello"));
    EXPECT_EQ(root->FindControl(L"hello")->GetText(), L"Hello from the linked archive");
}

TEST(ResourceRegistry, OverrideWinsUntilCleared)
{
    auto replacement = Archive::OpenCopy(MakeZip({{"other.xml", "<Label/>"}}));
    ResourceRegistry::Override(L"ZIPRES", 4242, replacement);
    EXPECT_EQ(ResourceRegistry::OpenArchive(L"ZIPRES", 4242), replacement);
    // Passing nullptr removes the override, so the linked archive is returned again.
    ResourceRegistry::Override(L"ZIPRES", 4242, nullptr);
    auto linked = ResourceRegistry::OpenArchive(L"ZIPRES", 4242);
    ASSERT_TRUE(linked);
    EXPECT_TRUE(linked->Contains(L"hello.xml"));
    std::string error;
    // An id with no archive gives null and a message.
    EXPECT_FALSE(ResourceRegistry::OpenArchive(L"ZIPRES", 4243, &error));
    EXPECT_FALSE(error.empty());
}

// Language texts are looked up from the UI thread, the install thread and the launch worker at once.
TEST(ResourceRegistry, LayoutsBuildFromSeveralThreadsAtOnce)
{
    std::string file = "<VerticalLayout><VerticalLayout name=\"install_page\">";
    for (int i = 0; i < 50; ++i)
        file += "<Label name=\"k" + std::to_string(i) + "\" text=\"v" + std::to_string(i) + "\"/>";
    file += "</VerticalLayout></VerticalLayout>";
    // The registry id 4244 is used only by this test.
    ResourceRegistry::Override(L"ZIPRES", 4244, Archive::OpenCopy(MakeZip({{"language/l.xml", file, true}})));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 25; ++n) {
                auto archive = ResourceRegistry::OpenArchive(L"ZIPRES", 4244);
                DialogBuilder builder;
                auto root = archive ? builder.Create(L"language\\l.xml", archive.get()) : nullptr;
                Control* page = root ? root->FindControl(L"install_page") : nullptr;
                // The key index (t*25+n)%50 gives each of the 50 keys to exactly two of the 100
                // builds.
                Control* key = page ? page->FindControl(L"k" + std::to_wstring((t * 25 + n) % 50)) : nullptr;
                if (key && key->GetText() == L"v" + std::to_wstring((t * 25 + n) % 50)) ++good;
            }
        });
    for (auto& t : threads) t.join();
    // One success per build: 4 threads times 25.
    EXPECT_EQ(good.load(), 100);
    // Cleared so that later tests see no override.
    ResourceRegistry::Override(L"ZIPRES", 4244, nullptr);
}

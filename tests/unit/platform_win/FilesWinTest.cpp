#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/folders.h"
#include "TempFolder.h"

using namespace platform;

namespace {

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    UniqueFile f(fileSystem().openFile(path, "wb"));
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

}  // namespace

TEST(FilesWin, CreateDirectoryTreeAnswersTheShellsCodes)
{
    TempFolder temp;
    const std::wstring deep = temp / L"a\\b \u00fc\\c";
    EXPECT_EQ(err::Success, fileSystem().createDirectoryTree(deep));
    EXPECT_TRUE(fileSystem().isDirectory(deep));
    EXPECT_EQ(err::AlreadyExists, fileSystem().createDirectoryTree(deep));
    EXPECT_EQ(err::BadPathname, fileSystem().createDirectoryTree(L"relative\\folder"));
}

TEST(FilesWin, ReplaceListSizeAndDelete)
{
    TempFolder temp;
    const std::wstring target = temp / L"task.dat";
    const std::wstring fresh = temp / L"task.dat.tmp";
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(writeFile(fresh, "new contents"));
    ASSERT_EQ(err::Success, fileSystem().createDirectoryTree(temp / L"sub"));

    ASSERT_TRUE(fileSystem().replaceFile(fresh, target));
    EXPECT_FALSE(fileSystem().exists(fresh));
    uint64_t size = 0;
    ASSERT_TRUE(fileSystem().fileSize(target, &size));
    EXPECT_EQ(12u, size);

    std::vector<DirEntry> entries;
    ASSERT_EQ(err::Success, fileSystem().listFolder(temp.path(), &entries));
    std::vector<std::wstring> names;
    for (const DirEntry& e : entries) names.push_back(e.name + (e.isDirectory ? L"/" : L""));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"../", L"./", L"sub/", L"task.dat"}), names);
    EXPECT_NE(err::Success, fileSystem().listFolder(temp / L"missing", &entries));

    EXPECT_TRUE(fileSystem().deleteFile(target));
    EXPECT_FALSE(fileSystem().exists(target));
    EXPECT_FALSE(fileSystem().deleteFile(target));
    EXPECT_FALSE(fileSystem().fileSize(target, &size));
}

TEST(FilesWin, FreeSpaceOfADrive)
{
    uint64_t free = 0;
    ASSERT_TRUE(fileSystem().freeDiskSpace(L"C:", &free));
    EXPECT_GT(free, 0u);
    // What the setup asks for an install path on a network share: its first two characters.
    EXPECT_FALSE(fileSystem().freeDiskSpace(L"\\\\", &free));
}

// Lengths and positions past 4 GiB: the file is only grown and cut (no data written out there), so it
// costs no disk space where files can be sparse and little time anywhere.
TEST(FilesWin, SeeksAndCutsPastFourGiB)
{
    TempFolder temp;
    const std::wstring path = temp / L"big.bin";
    UniqueFile f(fileSystem().openFile(path, "w+b"));
    ASSERT_TRUE(f);
    ASSERT_EQ(10u, std::fwrite("0123456789", 1, 10, f.get()));

    const uint64_t big = (5ull << 30) + 3;
    if (!fileSystem().truncate(f.get(), big)) {
        uint64_t free = 0;
        fileSystem().freeDiskSpace(temp.path(), &free);
        GTEST_SKIP() << "cannot grow a file to 5 GiB here (" << free << " bytes free)";
    }
    uint64_t position = 0;
    ASSERT_TRUE(fileSystem().tell(f.get(), &position));
    EXPECT_EQ(10u, position) << "growing keeps the stream's position";
    ASSERT_TRUE(fileSystem().flushToDisk(f.get()));
    uint64_t size = 0;
    ASSERT_TRUE(fileSystem().fileSize(path, &size));
    EXPECT_EQ(big, size);

    ASSERT_TRUE(fileSystem().seek(f.get(), big - 1));
    ASSERT_TRUE(fileSystem().tell(f.get(), &position));
    EXPECT_EQ(big - 1, position);
    EXPECT_EQ(0, std::fgetc(f.get()));
    EXPECT_EQ(EOF, std::fgetc(f.get()));

    ASSERT_TRUE(fileSystem().truncate(f.get(), 4));
    ASSERT_TRUE(fileSystem().seek(f.get(), 0));
    char head[8] = {};
    EXPECT_EQ(4u, std::fread(head, 1, sizeof(head), f.get()));
    EXPECT_STREQ("0123", head);
    f.reset();
    ASSERT_TRUE(fileSystem().fileSize(path, &size));
    EXPECT_EQ(4u, size);
}

TEST(FilesWin, AFailedWriteSaysWhy)
{
    TempFolder temp;
    const std::wstring path = temp / L"read-only.bin";
    ASSERT_TRUE(writeFile(path, "0123"));
    UniqueFile f(fileSystem().openFile(path, "rb"));
    ASSERT_TRUE(f);
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    Win32Error error = err::Success;
    EXPECT_EQ(0u, fileSystem().write(f.get(), "abc", 3, &error));
    EXPECT_NE(err::Success, error);
}

// TEMP in its short (8.3) form, as Windows XP sets it: the temporary folder comes back short, its
// long form names every folder in full.
TEST(FilesWin, LongPathNameGivesTheShortTempFolderInFull)
{
    TempFolder temp;
    const std::wstring longFolder = temp / L"Long Temporary Folder\\";
    ASSERT_EQ(err::Success, fileSystem().createDirectoryTree(longFolder));
    wchar_t shortName[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(longFolder.c_str(), shortName, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::wstring shortFolder(shortName, length);
    ASSERT_EQ(shortFolder.find(L"Long Temporary Folder"), std::wstring::npos) << "no short name here";

    wchar_t savedTmp[MAX_PATH] = {}, savedTemp[MAX_PATH] = {};
    const bool hadTmp = ::GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH) != 0;
    const bool hadTemp = ::GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH) != 0;
    ::SetEnvironmentVariableW(L"TMP", shortFolder.c_str());
    ::SetEnvironmentVariableW(L"TEMP", shortFolder.c_str());
    const std::wstring shortTemp = knownFolders().temp();
    ::SetEnvironmentVariableW(L"TMP", hadTmp ? savedTmp : nullptr);
    ::SetEnvironmentVariableW(L"TEMP", hadTemp ? savedTemp : nullptr);

    EXPECT_EQ(shortTemp, shortFolder);
    EXPECT_EQ(fileSystem().longPathName(shortTemp), longFolder);
    // Nothing to look up: the path as given.
    EXPECT_EQ(fileSystem().longPathName(temp / L"missing\\"), temp / L"missing\\");
}

// Under Wine the desktop is a folder of the test prefix: what a test saves there never reaches the
// home folder of the machine that runs it (Wine links it there unless the prefix's scripts make it
// a folder of its own, marked by a file).
TEST(FilesWin, UnderWineTheDesktopIsAFolderOfThePrefix)
{
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) GTEST_SKIP() << "not Wine";
    const std::wstring desktop = knownFolders().desktop();
    ASSERT_FALSE(desktop.empty());
    EXPECT_TRUE(fileSystem().exists(desktop + L".korvane-prefix-folder")) << "the desktop is linked out of the prefix";
}

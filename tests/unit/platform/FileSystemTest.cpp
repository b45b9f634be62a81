// Files and folders by Windows path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/files.h"

using namespace platform;

namespace {

TEST(FileSystem, CreateDirectoryTreeAnswersAsTheShellDoes)
{
    FileSystem& fs = fileSystem();
    // The fresh folder's path ends in a backslash, so names are appended to it directly.
    const std::wstring f = platformtest::freshFolder();
    ASSERT_TRUE(platformtest::writeFile(f + L"file.txt", "x"));
    struct Case {
        std::wstring path;
        Win32Error result;
    };
    // The cases run in order and build on each other: the second and third find what the first
    // made, and the lower-case d is made under the upper-case names of the first case's folders.
    const Case cases[] = {
        {f + L"a\\b\\c", err::Success},  // every missing parent is made
        {f + L"a\\b\\c", err::AlreadyExists},
        {f + L"a", err::AlreadyExists},
        {f + L"A\\B\\C\\d", err::Success},      // existing folders are found without case
        {f + L"file.txt", err::AlreadyExists},  // a file of that name is in the way
        {f + L"file.txt\\sub", err::PathNotFound},
        {f + L"x/y/z/", err::PathNotFound},  // only backslashes part the levels
        {f + L"x", err::Success},
        {f + L"x/y", err::Success},
        {f + L"dots. .", err::Success},  // dots and blanks at the end are dropped
        {f + L"bad<name\\sub", err::InvalidName},
        {L"relative\\folder", err::BadPathname},
#ifndef _WIN32
        // Wine, where the Windows build's tests run, does not check the length.
        {L"C:\\" + std::wstring(250, L'n'), err::FilenameExcedRange},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs.createDirectoryTree(c.path), c.result) << std::string(c.path.begin(), c.path.end());
    }
    // This path exists because "A\B\C\d" reused a, b and c despite the different case.
    EXPECT_TRUE(fs.isDirectory(f + L"a\\b\\c\\d"));
    EXPECT_TRUE(fs.isDirectory(f + L"x\\y"));
    // The folder "dots. ." was made under the name "dots".
    EXPECT_TRUE(fs.isDirectory(f + L"dots"));
    // A name refused as invalid leaves nothing behind, not even its first level.
    EXPECT_FALSE(fs.exists(f + L"bad<name"));
}

TEST(FileSystem, FilesCanBeListedReplacedAndDeleted)
{
    FileSystem& fs = fileSystem();
    const std::wstring f = platformtest::freshFolder();
    ASSERT_TRUE(platformtest::writeFile(f + L"b.txt", "bbb"));
    ASSERT_TRUE(platformtest::writeFile(f + L"A.txt", "a"));
    ASSERT_EQ(fs.createDirectoryTree(f + L"sub"), err::Success);

    std::vector<DirEntry> entries;
    ASSERT_EQ(fs.listFolder(f, &entries), err::Success);
    // Two entries are for the folder itself and its parent, and three are for the two files and
    // sub.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, L".");
    EXPECT_EQ(entries[1].name, L"..");
    std::vector<std::wstring> names;
    // Past the first two entries the order is not fixed, so the names are sorted before they are
    // compared.
    for (size_t i = 2; i < entries.size(); ++i) {
        names.push_back(entries[i].name);
        EXPECT_EQ(entries[i].isDirectory, entries[i].name == L"sub");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A.txt", L"b.txt", L"sub"}));
    EXPECT_EQ(fs.listFolder(f + L"missing", &entries), err::PathNotFound);

    uint64_t size = 0;
    // The lookup ignores case, and the size is the 3 bytes of "bbb".
    ASSERT_TRUE(fs.fileSize(f + L"B.TXT", &size));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(fs.fileSize(f + L"sub", &size));

    // The first file's content takes the second's place and the first name is gone.
    EXPECT_TRUE(fs.replaceFile(f + L"b.txt", f + L"A.txt"));
    EXPECT_FALSE(fs.exists(f + L"b.txt"));
    EXPECT_EQ(platformtest::readFile(f + L"A.txt"), "bbb");
    EXPECT_FALSE(fs.replaceFile(f + L"A.txt", f + L"sub"));

    // deleteFile refuses folders, and a second delete of the same file fails because it is already
    // gone.
    EXPECT_FALSE(fs.deleteFile(f + L"sub"));
    EXPECT_TRUE(fs.deleteFile(f + L"A.txt"));
    EXPECT_FALSE(fs.deleteFile(f + L"A.txt"));
    EXPECT_FALSE(fs.exists(f + L"A.txt"));

    uint64_t freeBytes = 0;
    // The first two characters are the drive, such as "Z:".
    EXPECT_TRUE(fs.freeDiskSpace(f.substr(0, 2), &freeBytes));
    EXPECT_GT(freeBytes, 0u);
    EXPECT_FALSE(fs.freeDiskSpace(f + L"missing\\", &freeBytes));
}

TEST(FileSystem, AWritableFolderIsOneInWhichAFileCanBeMade)
{
    FileSystem& fs = fileSystem();
    const std::wstring f = platformtest::freshFolder();
    ASSERT_TRUE(platformtest::writeFile(f + L"file.txt", "x"));
    struct Case {
        std::wstring folder;
        bool writable;
    };
    const Case cases[] = {
        {f, true},
        {f.substr(0, f.size() - 1), true},
        {f + L"file.txt", false},
        {f + L"file.txt\\", false},
        {f + L"missing\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs.isWritableFolder(c.folder), c.writable) << std::string(c.folder.begin(), c.folder.end());
    }
    // Nothing is left behind, and the file already there is untouched.
    std::vector<DirEntry> entries;
    ASSERT_EQ(fs.listFolder(f, &entries), err::Success);
    // Only ".", ".." and file.txt remain, so every probe file was removed.
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(platformtest::readFile(f + L"file.txt"), "x");

    // The kernel's own folders refuse every new file to every user, an administrator's included.
    const std::wstring refusing = L"Z:\\sys\\kernel\\";
    if (!fs.isDirectory(refusing)) GTEST_SKIP() << "no kernel folder on drive Z: here";
    EXPECT_FALSE(fs.isWritableFolder(refusing));
}

TEST(FileSystem, TextStreamsDecodeUtf8)
{
    const std::wstring path = platformtest::freshFolder() + L"text.ini";
    ASSERT_TRUE(platformtest::writeFile(path, "[Settings]\nName=caf\xc3\xa9\n"));
    // The "ccs=utf-8" mode decodes while reading: e-acute's two bytes come back as the one
    // character U+00E9.
    UniqueFile file(fileSystem().openFile(path, "rt, ccs=utf-8"));
    ASSERT_TRUE(file);
    wchar_t line[64];
    ASSERT_NE(std::fgetws(line, 64, file.get()), nullptr);
    EXPECT_STREQ(line, L"[Settings]\n");
    ASSERT_NE(std::fgetws(line, 64, file.get()), nullptr);
    EXPECT_STREQ(line, L"Name=caf\x00e9\n");
}

TEST(FileSystem, SparseFileBeyondFourGiB)
{
    FileSystem& fs = fileSystem();
    const std::wstring path = platformtest::freshFolder() + L"big.bin";
    // far is 5 GiB + 7 = 5368709127 bytes.
    const uint64_t far = (5ull << 30) + 7;
    {
        UniqueFile file(fs.openFile(path, "wb+"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(fs.seek(file.get(), far));
        ASSERT_EQ(std::fwrite("xy", 1, 2, file.get()), 2u);
        uint64_t at = 0;
        ASSERT_TRUE(fs.tell(file.get(), &at));
        EXPECT_EQ(at, far + 2);
        ASSERT_TRUE(fs.flushToDisk(file.get()));

        // cut is 4 GiB + 10 = 4294967306 bytes. The truncation drops "xy" along with everything
        // after cut.
        const uint64_t cut = (4ull << 30) + 10;
        ASSERT_TRUE(fs.truncate(file.get(), cut));
        ASSERT_TRUE(fs.seek(file.get(), cut - 1));
        ASSERT_EQ(std::fwrite("z", 1, 1, file.get()), 1u);
        // The two last bytes read back are a zero from the hole and the 'z' just written.
        ASSERT_TRUE(fs.seek(file.get(), cut - 2));
        char back[2] = {1, 1};
        ASSERT_EQ(std::fread(back, 1, 2, file.get()), 2u);
        EXPECT_EQ(back[0], 0);
        EXPECT_EQ(back[1], 'z');
    }
    uint64_t size = 0;
    ASSERT_TRUE(fs.fileSize(path, &size));
    // The size stays at cut, since the 'z' went over the last byte instead of past the end.
    EXPECT_EQ(size, (4ull << 30) + 10);
    EXPECT_TRUE(fs.deleteFile(path));
}

TEST(FileSystem, AWriteToAFullDeviceSaysTheDiskIsFull)
{
    // Every write to this device fails for want of space.
    UniqueFile full(std::fopen("/dev/full", "wb"));
    if (!full) GTEST_SKIP() << "no /dev/full here";
    // Without a buffer the bytes reach the device in the write call itself, so the failure shows
    // there and not later when the file is closed.
    std::setvbuf(full.get(), nullptr, _IONBF, 0);
    Win32Error error = err::Success;
    // Nothing was written, and the error tells the caller that the disk is full.
    EXPECT_EQ(fileSystem().write(full.get(), "abc", 3, &error), 0u);
    EXPECT_EQ(error, err::DiskFull);

    UniqueFile readOnly(fileSystem().openFile(platformtest::freshFolder() + L"r.bin", "wb+"));
    ASSERT_TRUE(readOnly);
    // The error is set beforehand so the test can show that a complete write leaves it unchanged.
    error = err::DiskFull;
    EXPECT_EQ(fileSystem().write(readOnly.get(), "abc", 3, &error), 3u);
    EXPECT_EQ(error, err::DiskFull) << "a whole write leaves the error alone";
}

}  // namespace

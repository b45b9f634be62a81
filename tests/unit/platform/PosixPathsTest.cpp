// The root's drives: Windows paths to host paths and back, lookup without case, invalid names.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PosixPaths.h"
#include "PosixRoot.h"
#include "platform/files.h"
#include "platform/folders.h"

using namespace platform;

namespace {

TEST(PosixPaths, WindowsPathsMapIntoTheRoot)
{
    const std::string root = PosixRoot::folder();
    const std::string c = root + "/drive_c";
    ASSERT_EQ(mkdir((c + "/MixedCase").c_str(), 0755), 0);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    struct Case {
        std::wstring path;
        std::string host;  // empty: refused
    };
    const Case cases[] = {
        {L"C:\\", c},
        {L"C:", c},
        {L"c:/Program Files/App/app.exe", c + "/Program Files/App/app.exe"},
        {L"\\\\?\\C:\\a\\b", c + "/a/b"},
        {L"C:\\WINDOWS\\System32\\x.DLL", c + "/windows/system32/x.DLL"},  // existing names found without case
        {L"C:\\mixedcase\\NEW\\File", c + "/MixedCase/NEW/File"},
        {L"C:\\a\\..\\b\\.\\c\\\\d", c + "/b/c/d"},
        {L"C:\\..\\..\\x", c + "/x"},
        {L"C:\\dir. \\name. .", c + "/dir/name"},  // dots and blanks at the end of a name go
        {L"\\rooted", c + "/rooted"},
        {L"Z:\\usr\\bin", "/usr/bin"},
        {L"z:\\", "/"},
        {L"relative\\x", std::string(cwd) + "/relative/x"},
        {L"Q:\\nothing", ""},
        {L"\\\\server\\share\\x", ""},
        {L"C:\\a<b", ""},
        {L"C:\\a\\b?\\c", ""},
        {L"C:\\a:b", ""},
        {L"C:\\a|b", ""},
        {L"C:\\a*", ""},
        {L"", ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(fileSystem().hostPath(k.path), k.host) << std::string(k.path.begin(), k.path.end());
    }
    std::string host;
    EXPECT_EQ(PosixPaths::toHost(L"C:\\a<b", &host), err::InvalidName);
    EXPECT_EQ(PosixPaths::toHost(L"Q:\\x", &host), err::PathNotFound);
}

TEST(PosixPaths, HostPathsMapBackToTheirDrive)
{
    const std::string c = PosixRoot::folder() + "/drive_c";
    EXPECT_EQ(PosixPaths::toWindows(c), L"C:\\");
    EXPECT_EQ(PosixPaths::toWindows(c + "/users/x/file.txt"), L"C:\\users\\x\\file.txt");
    EXPECT_EQ(PosixPaths::toWindows("/usr/bin/env"), L"Z:\\usr\\bin\\env");

    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::wstring expected = L"Z:";
    for (char ch : std::string(exe, static_cast<size_t>(n)))
        expected.push_back(ch == '/' ? L'\\' : static_cast<wchar_t>(ch));
    EXPECT_EQ(knownFolders().modulePath(), expected);
}

TEST(PosixPaths, TheRootIsLaidOutAsAWinePrefix)
{
    const std::string root = PosixRoot::folder();
    char target[PATH_MAX];
    ssize_t n = readlink((root + "/dosdevices/c:").c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(target, static_cast<size_t>(n)), "../drive_c");
    n = readlink((root + "/dosdevices/z:").c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(target, static_cast<size_t>(n)), "/");

    KnownFolders& folders = knownFolders();
    const std::wstring user(PosixRoot::userName().begin(), PosixRoot::userName().end());
    EXPECT_EQ(folders.temp(), L"C:\\users\\" + user + L"\\AppData\\Local\\Temp\\");
    EXPECT_EQ(folders.desktop(), L"C:\\users\\" + user + L"\\Desktop\\");
    EXPECT_EQ(folders.programFiles(), L"C:\\Program Files\\");
    EXPECT_EQ(folders.system(), L"C:\\windows\\system32\\");
    for (const std::wstring& folder : {folders.temp(), folders.desktop(), folders.programFiles(), folders.system()}) {
        EXPECT_TRUE(fileSystem().isDirectory(folder)) << std::string(folder.begin(), folder.end());
    }
}

TEST(PosixPaths, DriveRootsListWithoutDotEntries)
{
    std::vector<DirEntry> entries;
    ASSERT_EQ(fileSystem().listFolder(L"C:\\", &entries), err::Success);
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries[0].name, L".");
    ASSERT_EQ(fileSystem().createDirectoryTree(L"C:\\linked"), err::Success);
    ASSERT_EQ(symlink("/usr", (PosixRoot::folder() + "/drive_c/linked/usr").c_str()), 0);
    ASSERT_EQ(fileSystem().listFolder(L"C:\\linked\\", &entries), err::Success);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].name, L"usr");
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_TRUE(entries[2].isReparsePoint);
}

}  // namespace

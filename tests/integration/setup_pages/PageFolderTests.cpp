// The Browse button: the folder the user picks (the maker folder added unless the path holds it),
// a cancelled browse, a volume that cannot be queried, and the disk-space texts in two languages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PageWindow.h"
#include "platform/files.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"

namespace {

using pagetest::PageWindow;
using setuptest::Hit;

// Bytes in one GB counted as 2^30, to compare freeSpaceGB with the free bytes reported.
constexpr double BytesPerGB = 1024.0 * 1024.0 * 1024.0;

// Drive D: of the test's root, a folder of its own.
void MakeDriveD()
{
    // Searching back from size()-2 skips a trailing slash on drive C:'s host folder, so the cut
    // keeps that folder's parent, where drive_d and the dosdevices link are made.
    const std::string drive_c = setuptest::hostPath(L"C:\\");
    const std::string root = drive_c.substr(0, drive_c.find_last_of('/', drive_c.size() - 2));
    // Neither result is checked, so a drive_d or link that already exists is left as it is.
    mkdir((root + "/drive_d").c_str(), 0755);
    symlink("../drive_d", (root + "/dosdevices/d:").c_str());
}

void MakeFolder(const std::wstring& path)
{
    platform::fileSystem().createDirectoryTree(path);
}

TEST(MainWindowFolder, BrowseAddsTheMakerFolderUnlessThePathHoldsIt)
{
    struct Case {
        const char* name;
        std::wstring chosen;  // empty: the user cancels
        std::wstring edit;    // the path edit afterwards
        bool volumeQueried;
    };
    MakeDriveD();
    MakeFolder(L"C:\\Games");
    // A folder whose own name contains the maker folder's name, so Browse adds nothing to it.
    MakeFolder(L"C:\\Users\\VeskarodinFan");
    const std::wstring unchanged = L"C:\\Program Files\\Veskarodin";
    const std::vector<Case> cases = {
        {"root of drive D", L"D:\\", L"D:\\Veskarodin", true},
        {"a folder", L"C:\\Games", L"C:\\Games\\Veskarodin", true},
        {"a folder with a closing backslash", L"C:\\Games\\", L"C:\\Games\\Veskarodin", true},
        {"the maker folder inside a name", L"C:\\Users\\VeskarodinFan", L"C:\\Users\\VeskarodinFan", true},
        {"a drive that is not there", L"Q:\\Apps", L"Q:\\Apps\\Veskarodin", false},
        {"cancelled", L"", unchanged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWindow window;
        ASSERT_TRUE(window.created());
        // Marks the texts, so the checks below can tell whether Browse rewrote them.
        window->space_free->SetText(L"before");
        window->space_need->SetText(L"before");
        window.host().SetFolderChoice(c.chosen);
        // The settings panel is opened first so the Browse button can be clicked; that click's
        // DownloadSetting hit comes first in the expected list.
        ASSERT_TRUE(window.click(L"install_setting"));
        ASSERT_TRUE(window.click(L"browser_btn"));
        EXPECT_EQ(window->install_file_path_edit->GetText(), c.edit);
        std::vector<Hit> expected = {{"DownloaderInfo00", "DownloadSetting", ""},
                                     {"DownloaderInfo", "ClickBrowse", ""}};
        if (!c.chosen.empty()) expected.push_back({"DownloaderInfo00", "DownloadPath", ""});
        EXPECT_EQ(window.events(), expected);
        // The space needed is shown whatever the volume said; the free space only when it answered.
        EXPECT_EQ(window->space_need->GetText() != L"before", !c.chosen.empty());
        EXPECT_EQ(window->space_free->GetText() != L"before", c.volumeQueried);
        if (c.volumeQueried) {
            std::uint64_t freeBytes = 0;
            // The chosen folder's free space, converted to GB, must match what the window stored
            // to within 0.05.
            ASSERT_TRUE(platform::fileSystem().freeDiskSpace(c.chosen, &freeBytes));
            EXPECT_NEAR(window->freeSpaceGB, static_cast<double>(freeBytes) / BytesPerGB, 0.05);
        }
    }
}

TEST(MainWindowFolder, DiskSpaceTextsFollowTheLanguage)
{
    struct Case {
        LanguageIndex language;
        std::wstring freeFormat;
        std::wstring need;
    };
    const Case cases[] = {
        {0, L"Space available : %.1fGB", L"Space required : 2.3M"},
        {1, L"利用可能な空き容量 : %.1fGB", L"必要な空き容量 : 2.3M"},
    };
    MakeFolder(L"C:\\Games");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        PageWindow window;
        ASSERT_TRUE(window.created());
        window->languageIndex = c.language;
        // Applies the language index set above to the window's texts before Browse writes the
        // space texts.
        window->SwitchLanguage();
        window.host().SetFolderChoice(L"C:\\Games");
        ASSERT_EQ(window->BrowseInstallFolder(), 0);
        wchar_t expected[128];
        // The expected text is built from the window's own freeSpaceGB with this language's
        // format, so only the wording and the one-decimal format are checked; the float is cast to
        // double to pass through swprintf's varargs.
        std::swprintf(expected, 128, c.freeFormat.c_str(), static_cast<double>(window->freeSpaceGB));
        EXPECT_EQ(window->space_free->GetText(), expected);
        EXPECT_EQ(window->space_need->GetText(), c.need);
        EXPECT_GT(window->freeSpaceGB, 0.0f);
    }
}

}  // namespace

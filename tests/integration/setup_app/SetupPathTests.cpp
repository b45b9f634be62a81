// The folders and file names of a run and the uninstall-key values, from a descriptor loaded from
// a reply: the ordinary forms, and hostile names that must stay one component under their parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ForwardingFileSystem.h"
#include "SetupWorld.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "uikit/Edit.h"

namespace {

// A window object without a native window: the path operations read only the descriptor, the
// path edit and productFolderName.
class PathWindow {
public:
    explicit PathWindow(const std::string& reply, const std::wstring& pathEdit = L"")
    {
        setuptest::SetupWorld::get();
        window_->descriptor = new CConfigure(141, 1033, 101);
        // reply_ owns the text while LoadFromXml reads it through replyText, and replyText is
        // cleared afterwards so the descriptor keeps no pointer into it.
        reply_ = reply;
        window_->descriptor->replyText = reply_.data();
        window_->descriptor->LoadFromXml();
        window_->descriptor->replyText = nullptr;
        edit_.SetText(pathEdit);
        window_->install_file_path_edit = &edit_;
    }
    // Gives tests direct access to the window's path methods.
    InstallUIMainWnd* operator->() { return window_.get(); }

private:
    std::unique_ptr<InstallUIMainWnd> window_ = std::make_unique<InstallUIMainWnd>();
    std::string reply_;
    uikit::Edit edit_;
};

std::string Reply(const std::string& name, const std::string& url, const std::string& extraUrl,
                  const std::string& version = "1.0.0.0")
{
    return "<Downloader><Software_name>" + name + "</Software_name><Software_version>" + version +
           "</Software_version><Download_url>" + url + "</Download_url><Extra_download_url>" + extraUrl +
           "</Extra_download_url></Downloader>";
}

// The product folder is joined with one backslash and forward slashes become backslashes, so
// "C:/Apps" gives "C:\Apps\Product"; a path already ending in the folder is left as it is; a
// trailing backslash is kept, which doubles the separator.
TEST(SetupPaths, InstallPathAddsTheProductFolderUnlessThePathHoldsIt)
{
    struct Case {
        const wchar_t* edit;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:/Apps", L"C:\\Apps\\Product"},
        {L"C:\\Apps\\Product", L"C:\\Apps\\Product"},
        {L"C:\\Apps\\", L"C:\\Apps\\\\Product"},
    };
    for (const Case& c : cases) {
        PathWindow window(Reply("Product", "http://h/setup.exe", "http://h/x/setup.exe"), c.edit);
        window->productFolderName = L"Product";
        std::wstring path;
        window->GetInstallPath(path);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(SetupPaths, PackageNamesComeFromTheDownloadUrlAndStayOneComponent)
{
    struct Case {
        std::string name, url, extra;
        const wchar_t* baseName;
        const wchar_t* localFile;
    };
    const Case cases[] = {
        {"Product", "http://h/d/setup_x64.exe", "https://h/e/setup_x64.exe", L"setup_x64", L"setup_x641.0.0.0.exe"},
        {"Product", "http://h/d/pkg.tar.gz", "https://h/e/pkg.apk", L"pkg", L"pkg.tar1.0.0.0.apk"},
        // No URL of a usable scheme: the product's name.
        {"Product", "file:///C:/Windows/setup.exe", "https://h/e/a.exe", L"Product", L"1.0.0.0.exe"},
        // Names that try to leave their folder.
        {"..\\..\\Windows", "http://h/d/..%5c..%5cx.exe", "https://h/e/a.exe", L".._.._Windows",
         L"..%5c..%5cx1.0.0.0.exe"},
        {"C:\\Windows\\System32", "http://h/d/a.b", "https://h/e/a.exe", L"a", L"a1.0.0.0.exe"},
        {"Product", "http://h/d/CON.exe", "https://h/e/a.exe", L"_CON", L"CON1.0.0.0.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        PathWindow window(Reply(c.name, c.url, c.extra));
        EXPECT_EQ(window->GetPackageBaseName(), c.baseName);
        EXPECT_EQ(window->GetLocalFileName(), c.localFile);
        const std::wstring software = window->GetSoftwareName();
        // Whatever name the reply carries, the software name must hold no backslash, slash or
        // colon and must not be "..", so it stays one path component.
        EXPECT_EQ(software.find_first_of(L"\\/:"), std::wstring::npos);
        EXPECT_NE(software, L"..");
    }
}

// An .exe extra URL puts the package folder under temp() and an .apk extra URL puts it under the
// desktop; either way the folder is named after "setup" from the download URL.
TEST(SetupPaths, PackageFolderIsInTheTempFolderForAnInstallerAndOnTheDesktopOtherwise)
{
    struct Case {
        const char* extra;
        std::wstring base;
    };
    std::wstring desktop = platform::knownFolders().desktop();
    // The desktop row's expected folder drops desktop()'s closing backslash, while the temp row
    // keeps temp()'s, so that folder has a doubled separator before "setup".
    desktop.pop_back();
    const Case cases[] = {
        {"https://h/e/setup.exe", platform::knownFolders().temp()},
        {"https://h/e/setup.apk", desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        PathWindow window(Reply("Product", "http://h/d/setup.exe", c.extra));
        std::wstring folder, name, url;
        // On success the result is 1, name is the product name and url is the download URL as
        // given; the folder is also created on disk, as the next check shows.
        ASSERT_EQ(window->GetDefaultSavePath(folder, name, url), 1);
        EXPECT_EQ(folder, c.base + L"\\setup");
        EXPECT_EQ(name, L"Product");
        EXPECT_EQ(url, L"http://h/d/setup.exe");
        EXPECT_TRUE(platform::fileSystem().isDirectory(folder));
        std::wstring dir;
        EXPECT_TRUE(window->GetDownloadDir(dir));
        // The second call finds the folder already there and must still succeed; in both rows the
        // download folder is under temp with a trailing backslash.
        EXPECT_TRUE(window->GetDownloadDir(dir)) << "an existing folder";
        EXPECT_EQ(dir, platform::knownFolders().temp() + L"setup\\");
    }
}

// The system names the temporary and desktop folders in their short form (as Windows XP's TEMP
// does); the package folder and the download folder use the long form.
class ShortNamedFolders : public platform::KnownFolders {
public:
    // Only the temporary and desktop folders are short; every other folder is forwarded to real_.
    std::wstring temp() override { return L"C:\\DOCUME~1\\LOCALS~1\\Temp\\"; }
    std::wstring desktop() override { return L"C:\\DOCUME~1\\Desktop\\"; }
    std::wstring programFiles() override { return real_.programFiles(); }
    std::wstring system() override { return real_.system(); }
    std::wstring modulePath() override { return real_.modulePath(); }

private:
    // Bound when the object is built, which the test does before its ScopedService, so forwarding
    // reaches the earlier folders and not this object.
    platform::KnownFolders& real_ = platform::knownFolders();
};

class LongNames : public testsupport::ForwardingFileSystem {
public:
    // Replaces the first occurrence of each short piece, then strips a trailing backslash; for
    // example, "C:\DOCUME~1\LOCALS~1\Temp\" becomes "C:\Documents and Settings\Local
    // Settings\Temp".
    std::wstring longPathName(const std::wstring& path) override
    {
        std::wstring longPath = path;
        for (const auto& [shortName, longName] :
             {std::pair<std::wstring, std::wstring>{L"\\DOCUME~1\\", L"\\Documents and Settings\\"},
              {L"\\LOCALS~1\\", L"\\Local Settings\\"}}) {
            const size_t at = longPath.find(shortName);
            if (at != std::wstring::npos) longPath.replace(at, shortName.size(), longName);
        }
        // The system's answer loses the closing backslash: the caller keeps its own.
        if (!longPath.empty() && longPath.back() == L'\\') longPath.pop_back();
        return longPath;
    }
    // The folders are made in the real world under their long names.
    platform::Win32Error createDirectoryTree(const std::wstring& path) override
    {
        // Records the path and reports success without touching the disk, and isWritableFolder
        // accepts only recorded folders, so a folder counts as writable only after setup has asked
        // to create it.
        created.push_back(path);
        return platform::err::Success;
    }
    bool isWritableFolder(const std::wstring& folder) override
    {
        return std::find(created.begin(), created.end(), folder) != created.end();
    }
    std::vector<std::wstring> created;
};

// With both fakes in place the expected folders are in long form: the temp row keeps the doubled
// backslash before "setup", and the download folder is the long temp plus "setup\".
TEST(SetupPaths, ShortFolderNamesAreTakenInTheirLongForm)
{
    ShortNamedFolders folders;
    LongNames files;
    platform::ScopedService<platform::KnownFolders> scopedFolders(folders);
    platform::ScopedService<platform::FileSystem> scopedFiles(files);
    const std::wstring temp = L"C:\\Documents and Settings\\Local Settings\\Temp\\";
    struct Case {
        const char* extra;
        std::wstring folder;
    };
    const Case cases[] = {
        {"https://h/e/setup.exe", temp + L"\\setup"},
        {"https://h/e/setup.apk", L"C:\\Documents and Settings\\Desktop\\setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        PathWindow window(Reply("Product", "http://h/d/setup.exe", c.extra));
        std::wstring folder, name, url;
        ASSERT_EQ(window->GetDefaultSavePath(folder, name, url), 1);
        EXPECT_EQ(folder, c.folder);
        std::wstring dir;
        EXPECT_TRUE(window->GetDownloadDir(dir));
        EXPECT_EQ(dir, temp + L"setup\\");
        // Exactly two creations in this order, the package folder and then the download folder;
        // the list is cleared so each row checks only its own.
        EXPECT_EQ(files.created, (std::vector<std::wstring>{c.folder, dir}));
        files.created.clear();
    }
}

// A reply that is not XML leaves the descriptor unloaded: GetDefaultSavePath returns 0 without
// writing folder, and both names are empty.
TEST(SetupPaths, NotLoadedDescriptorGivesNoPaths)
{
    PathWindow window("not xml");
    std::wstring folder = L"untouched", name, url;
    EXPECT_EQ(window->GetDefaultSavePath(folder, name, url), 0);
    EXPECT_EQ(folder, L"untouched");
    EXPECT_EQ(window->GetLocalFileName(), L"");
    EXPECT_EQ(window->GetSoftwareName(), L"");
}

// A read before any write fails and leaves value as it was; after writing "2" the value reads back
// under Uninstall plus GetSoftwareName(), and no "Evil" key exists at the root, so the name's
// "..\..\" did not climb out of that key.
TEST(SetupPaths, UninstallValuesReadBackAndStayUnderTheProductsOwnKey)
{
    PathWindow window(Reply("Product ..\\..\\Evil", "http://h/d/setup.exe", "https://h/e/setup.exe"));
    std::wstring value = L"untouched";
    EXPECT_FALSE(window->ReadUninstallValue(L"RequestTooMuchTimes", value));
    EXPECT_EQ(value, L"untouched");
    ASSERT_TRUE(window->WriteUninstallValue(L"RequestTooMuchTimes", L"2"));
    ASSERT_TRUE(window->ReadUninstallValue(L"RequestTooMuchTimes", value));
    EXPECT_EQ(value, L"2");
    const std::wstring key = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + window->GetSoftwareName();
    platform::RegValue stored;
    EXPECT_EQ(platform::registry().queryValue(platform::RegRoot::LocalMachine, key, L"RequestTooMuchTimes",
                                              platform::RegAccess::Read, 260, &stored),
              platform::err::Success);
    // One character of two bytes, so the stored data is exactly 2 bytes.
    EXPECT_EQ(stored.data.size(), 2u) << "two bytes a character, no terminator";
    EXPECT_NE(platform::registry().openKey(platform::RegRoot::LocalMachine, L"Evil", platform::RegAccess::Read),
              platform::err::Success);
}

}  // namespace

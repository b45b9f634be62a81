// The install folder chosen with the system's folder browser, and the disk-space labels under it.
#include <cstdint>
#include <string>

#include "app/InstallUIMainWnd.h"
#include "app/TextFormat.h"
#include "platform/files.h"
#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "uikit/Edit.h"
#include "uikit/Host.h"
#include "uikit/Label.h"

namespace {

// Browsing accepts only file-system folders and offers an edit box in the newer dialog style.
constexpr unsigned BrowseFlags = uikit::bif::ReturnOnlyFsDirs | uikit::bif::EditBox | uikit::bif::NewDialogStyle;
// Paths are cut to 259 characters so that they and their terminator fit a buffer of 260.
constexpr size_t MaxPathLength = 260;
constexpr int DownloadPathRecord = 11505;
constexpr float BytesPerKilo = 1024.0f;

}  // namespace

// Returns -1 and leaves the edit untouched when there is no host or the browser gives no folder;
// otherwise it fills the edit and returns 0.
int InstallUIMainWnd::BrowseInstallFolder()
{
    uikit::Host* host = uikit::GetHost();
    std::wstring path;
    if (host == nullptr || !host->BrowseForFolder(GetNativeWindow(), L"", BrowseFlags, path)) return -1;
    if (path.size() >= MaxPathLength) path.resize(MaxPathLength - 1);
    // Free space is measured on the folder as browsed, before the maker folder is added to it.
    UpdateDiskSpace(path.c_str());
    const std::wstring& makerFolder = CurrentBrand().makerFolder;
    // The maker folder is added only when it appears nowhere in the path: "D:\Apps" becomes
    // "D:\Apps\" plus the folder, and "D:\" gets no second backslash.
    if (path.find(makerFolder) == std::wstring::npos) {
        if (path.empty() || path.back() != L'\\') path += L'\\';
        path += makerFolder;
    }
    CEventReporter::getInstance()->sendEventEx(DownloadPathRecord, "DownloadPath", false, 0, "", "",
                                               "DownloaderInfo00");
    if (install_file_path_edit != nullptr) install_file_path_edit->SetText(path);
    return 0;
}

// Returns whether the query worked; on failure freeSpaceGB and the free label keep their old
// values, while the needed-space label is refreshed either way.
bool InstallUIMainWnd::UpdateDiskSpace(const wchar_t* folder)
{
    std::uint64_t freeBytes = 0;
    const bool queried = folder != nullptr && platform::fileSystem().freeDiskSpace(folder, &freeBytes);
    if (queried) {
        // For example, 53,687,091,200 bytes divided three times by 1024 gives 50.0.
        freeSpaceGB = static_cast<float>(freeBytes) / BytesPerKilo / BytesPerKilo / BytesPerKilo;
        if (space_free != nullptr) space_free->SetText(FormatFloat(spaceFreeFormat, freeSpaceGB));
    }
    if (space_need != nullptr) space_need->SetText(FormatProductSize(spaceNeedFormat, HiddenLabelText(L"ProductSize")));
    return queried;
}

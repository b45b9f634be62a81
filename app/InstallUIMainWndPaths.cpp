// Every folder and file name of a run, derived from the install path edit and the descriptor, and
// the values under the product's uninstall entry. Names from the descriptor become one safe
// file-name component before they join a path or a key.
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/SafeNames.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "src/FuntionImpl.h"
#include "uikit/Edit.h"

namespace {

constexpr const wchar_t* UninstallKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr size_t UninstallValueBytes = 260;
// The system calls that read these folders take buffers of this many characters.
constexpr size_t FolderChars = 260;
bool IsLoaded(const CConfigure* descriptor)
{
    return descriptor != nullptr && descriptor->loadState == CConfigure::Loaded;
}

// A URL of another scheme counts as no URL: nothing is named after it.
std::wstring HttpDownloadUrl(const CConfigure* descriptor)
{
    return IsHttpUrl(descriptor->Download_url) ? descriptor->Download_url : std::wstring();
}

std::wstring WithoutTrailingBackslash(std::wstring folder)
{
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// A folder with its short (8.3) names in their long form, as the system gives it; the closing
// backslash stays as it was.
std::wstring LongForm(const std::wstring& folder)
{
    std::wstring path = platform::fileSystem().longPathName(folder);
    const bool closed = !folder.empty() && folder.back() == L'\\';
    if (closed && (path.empty() || path.back() != L'\\')) path += L'\\';
    return path;
}

}  // namespace

// The product's name as one file-name component: it names folders and the uninstall key.
std::wstring InstallUIMainWnd::GetSoftwareName()
{
    if (!IsLoaded(descriptor)) return std::wstring();
    return descriptor->SafeSoftwareName();
}

void InstallUIMainWnd::GetInstallPath(std::wstring& path)
{
    path = install_file_path_edit != nullptr ? install_file_path_edit->GetText() : std::wstring();
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.find(productFolderName) == std::wstring::npos) path += L"\\" + productFolderName;
}

int InstallUIMainWnd::GetDefaultSavePath(std::wstring& folder, std::wstring& name, std::wstring& url)
{
    if (!IsLoaded(descriptor)) return 0;
    name = GetSoftwareName();
    std::wstring base;
    const std::wstring temp = platform::knownFolders().temp();
    if (FuntionImpl::EndsWithExe(descriptor->Extra_download_url) && !temp.empty() && temp.size() <= FolderChars) {
        base = LongForm(temp);
    } else {
        const std::wstring desktop = platform::knownFolders().desktop();
        if (desktop.empty() || desktop.size() > FolderChars) return 0;
        base = WithoutTrailingBackslash(LongForm(desktop));
    }
    folder = base + L"\\" + GetPackageBaseName();
    platform::fileSystem().createDirectoryTree(folder);
    url = HttpDownloadUrl(descriptor);
    return 1;
}

bool InstallUIMainWnd::GetDownloadDir(std::wstring& dir)
{
    const std::wstring temp = platform::knownFolders().temp();
    if (temp.empty() || temp.size() > FolderChars) return false;
    dir = LongForm(temp) + GetPackageBaseName() + L"\\";
    platform::FileSystem& files = platform::fileSystem();
    const platform::Win32Error created = files.createDirectoryTree(dir);
    // "Already there" may be a file of that name, or a folder the setup may not write to: the
    // download could not be saved in either.
    const bool there = created == platform::err::Success || created == platform::err::FileExists ||
                       created == platform::err::AlreadyExists;
    return there && files.isWritableFolder(dir);
}

std::wstring InstallUIMainWnd::GetPackageBaseName()
{
    const std::wstring url = descriptor != nullptr ? HttpDownloadUrl(descriptor) : std::wstring();
    const size_t slash = url.rfind(L'/');
    const size_t dot = slash == std::wstring::npos ? std::wstring::npos : url.find(L'.', slash);
    if (dot == std::wstring::npos) return GetSoftwareName();
    return SafeFileNameComponent(url.substr(slash + 1, dot - slash - 1), GetSoftwareName());
}

std::wstring InstallUIMainWnd::GetLocalFileName()
{
    if (!IsLoaded(descriptor)) return std::wstring();
    const std::wstring url = HttpDownloadUrl(descriptor);
    const size_t slash = url.rfind(L'/');
    std::wstring stem = slash == std::wstring::npos ? url : url.substr(slash + 1);
    const size_t dot = stem.rfind(L'.');
    if (dot != std::wstring::npos) stem.erase(dot);
    const std::wstring extension = FuntionImpl::EndsWithExe(descriptor->Extra_download_url) ? L".exe" : L".apk";
    return SafeFileNameComponent(stem + descriptor->Software_version + extension, GetSoftwareName() + extension);
}

bool InstallUIMainWnd::ReadUninstallValue(const wchar_t* name, std::wstring& value)
{
    platform::RegValue stored;
    const platform::Win32Error read =
        platform::registry().queryValue(platform::RegRoot::LocalMachine, UninstallKey + GetSoftwareName(), name,
                                        platform::RegAccess::AllAccess, UninstallValueBytes, &stored);
    if (read != platform::err::Success) return false;
    std::wstring text;
    for (size_t i = 0; i + 1 < stored.data.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(stored.data[i] | (stored.data[i + 1] << 8));
        if (c == L'\0') break;
        text += c;
    }
    value = text;
    return true;
}

bool InstallUIMainWnd::WriteUninstallValue(const wchar_t* name, std::wstring value)
{
    platform::RegValue stored;
    stored.type = platform::RegType::Sz;
    for (wchar_t c : value) {
        stored.data.push_back(static_cast<uint8_t>(c & 0xFF));
        stored.data.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    return platform::registry().setValue(platform::RegRoot::LocalMachine, UninstallKey + GetSoftwareName(), name,
                                         stored) == platform::err::Success;
}

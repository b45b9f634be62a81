// Known folders through the kernel and the shell, each with a trailing backslash.
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/folders.h"

namespace platform {
namespace {

std::wstring withBackslash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring shellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // No CSIDL_FLAG_CREATE: a missing folder is reported, not made.
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return {};
    return withBackslash(buffer);
}

class Win32KnownFolders final : public KnownFolders {
public:
    std::wstring temp() override
    {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (n == 0) return {};
            if (n < buffer.size()) return withBackslash(std::wstring(buffer.data(), n));
            buffer.resize(n + 1);
        }
    }

    std::wstring desktop() override { return shellFolder(CSIDL_DESKTOPDIRECTORY); }
    std::wstring programFiles() override { return shellFolder(CSIDL_PROGRAM_FILES); }

    std::wstring system() override
    {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
            if (n == 0) return {};
            if (n < buffer.size()) return withBackslash(std::wstring(buffer.data(), n));
            buffer.resize(n + 1);
        }
    }

    std::wstring modulePath() override
    {
        // A cut-off path comes back as exactly the buffer's size (XP sets no error then): grow and retry.
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (n == 0) return {};
            if (n < buffer.size()) return std::wstring(buffer.data(), n);
            if (buffer.size() >= 32768) return {};
            buffer.resize(buffer.size() * 2);
        }
    }
};

}  // namespace

template <>
KnownFolders& defaultService<KnownFolders>()
{
    return processLifetime<Win32KnownFolders>();
}

}  // namespace platform

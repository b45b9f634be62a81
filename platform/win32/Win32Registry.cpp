// The registry through advapi32. No KEY_WOW64_* flag anywhere: as a 32-bit process on 64-bit
// Windows we see the 32-bit view (HKLM\SOFTWARE\WOW6432Node), as the setup always has.
#include <windows.h>

#include "platform/registry.h"
#include "Win32Handles.h"

namespace platform {
namespace {

using win32::UniqueRegKey;

HKEY rootKey(RegRoot root)
{
    return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

REGSAM accessMask(RegAccess access)
{
    return access == RegAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
}

class Win32Registry final : public Registry {
public:
    Win32Error openKey(RegRoot root, const std::wstring& subkey, RegAccess access) override
    {
        UniqueRegKey key;
        return ::RegOpenKeyExW(rootKey(root), subkey.c_str(), 0, accessMask(access), key.receive());
    }

    Win32Error queryValue(RegRoot root, const std::wstring& subkey, const std::wstring& name, RegAccess access,
                          size_t capacity, RegValue* out) override
    {
        out->type = RegType::None;
        out->data.clear();
        UniqueRegKey key;
        LONG rc = ::RegOpenKeyExW(rootKey(root), subkey.c_str(), 0, accessMask(access), key.receive());
        if (rc != ERROR_SUCCESS) return rc;

        // Always hand over a real buffer: with a null one the call reports the size instead of
        // failing, and a value that does not fit must fail with ERROR_MORE_DATA.
        std::vector<uint8_t> buffer(capacity ? capacity : 1);
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(capacity);
        rc = ::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, buffer.data(), &size);
        if (rc == ERROR_MORE_DATA) out->type = static_cast<RegType>(type);  // the type is known, the data is not
        if (rc != ERROR_SUCCESS) return rc;
        buffer.resize(size);
        out->type = static_cast<RegType>(type);
        out->data = std::move(buffer);
        return ERROR_SUCCESS;
    }

    Win32Error setValue(RegRoot root, const std::wstring& subkey, const std::wstring& name,
                        const RegValue& value) override
    {
        UniqueRegKey key;
        LONG rc = ::RegCreateKeyW(rootKey(root), subkey.c_str(), key.receive());
        if (rc != ERROR_SUCCESS) return rc;
        // The system looks one UTF-16 unit past a string's data and, when that unit is 0 and the last
        // one is not, stores a terminator the count left out. Handing it a non-zero unit there keeps
        // the stored bytes exactly the ones given (a 130-unit text without terminator stays 260 bytes).
        std::vector<uint8_t> data(value.data);
        data.push_back(0xFF);
        data.push_back(0xFF);
        return ::RegSetValueExW(key.get(), name.c_str(), 0, static_cast<DWORD>(value.type), data.data(),
                                static_cast<DWORD>(value.data.size()));
    }

    Win32Error deleteValue(RegRoot root, const std::wstring& subkey, const std::wstring& name) override
    {
        UniqueRegKey key;
        LONG rc = ::RegOpenKeyExW(rootKey(root), subkey.c_str(), 0, KEY_SET_VALUE, key.receive());
        if (rc != ERROR_SUCCESS) return rc;
        return ::RegDeleteValueW(key.get(), name.c_str());
    }
};

}  // namespace

template <>
Registry& defaultService<Registry>()
{
    return processLifetime<Win32Registry>();
}

}  // namespace platform

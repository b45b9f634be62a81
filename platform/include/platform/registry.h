// The registry with Windows' rules: key names compare without case, values are typed raw
// bytes (strings as UTF-16LE) and a read into a buffer too small fails with MoreData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };
enum class RegAccess { Read, AllAccess };  // KEY_READ, KEY_ALL_ACCESS
enum class RegType : unsigned long { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
    RegType type = RegType::None;
    std::vector<uint8_t> data;  // exactly the stored bytes
};

class Registry {
public:
    virtual ~Registry() = default;

    // RegOpenKeyExW of the whole path: Success when the key exists and may be opened so.
    virtual Win32Error openKey(RegRoot root, const std::wstring& subkey, RegAccess access) = 0;

    // RegOpenKeyExW + RegQueryValueExW with a buffer of `capacity` bytes. When the stored
    // data is larger the result is MoreData and `out->data` is left empty.
    virtual Win32Error queryValue(RegRoot root, const std::wstring& subkey, const std::wstring& name, RegAccess access,
                                  size_t capacity, RegValue* out) = 0;

    // RegCreateKeyW + RegSetValueExW: creates missing keys on the way.
    virtual Win32Error setValue(RegRoot root, const std::wstring& subkey, const std::wstring& name,
                                const RegValue& value) = 0;

    virtual Win32Error deleteValue(RegRoot root, const std::wstring& subkey, const std::wstring& name) = 0;
};

inline Registry& registry()
{
    return Service<Registry>::get();
}

// REG_SZ / REG_EXPAND_SZ data to text (stops at the first terminator); REG_MULTI_SZ to its strings
// in order: empty strings inside the list are kept (a pending delete's empty target), the empty
// strings that close it are not.
std::wstring regValueText(const RegValue& value);
std::vector<std::wstring> regValueStrings(const RegValue& value);

}  // namespace platform

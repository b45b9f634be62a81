// Stand-ins for the facts a test machine cannot give: OS version numbers, UI language, display,
// a chosen registry, a chosen trust verdict.
#pragma once

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/trust.h"

namespace fitest {

// Every fact is a public field the test sets directly. Each bool query copies its field into the
// out parameter only when the matching flag is true. On failure the caller's out value is left
// unchanged.
class FakeSystemInfo : public platform::SystemInfo {
public:
    bool hasNtVersion = false;
    platform::NtVersion nt;
    bool hasOsVersion = false;
    platform::OsVersionInfo os;
    // The defaults describe an x86 machine with UI language 0x0409 and no version facts, display
    // mode or file version.
    unsigned short architecture = platform::ProcessorArchitectureIntel;
    int serverR2 = 0;
    bool wow64Available = true;
    bool wow64 = false;
    uint16_t uiLanguage = 0x0409;
    bool hasDisplayMode = false;
    platform::DisplayMode display;
    bool hasFileVersion = false;
    platform::FileVersion version;

    bool ntVersion(platform::NtVersion* v) override
    {
        if (hasNtVersion) *v = nt;
        return hasNtVersion;
    }
    bool osVersion(platform::OsVersionInfo* v) override
    {
        if (hasOsVersion) *v = os;
        return hasOsVersion;
    }
    unsigned short processorArchitecture() override { return architecture; }
    // Only SmServerR2 is answered; every other metric reads 0.
    int systemMetric(int index) override { return index == platform::SmServerR2 ? serverR2 : 0; }
    // The availability flag is written on every call, whatever wow64 holds.
    bool isWow64(bool* available) override
    {
        *available = wow64Available;
        return wow64;
    }
    uint16_t userDefaultUILanguage() override { return uiLanguage; }
    bool displayMode(platform::DisplayMode* mode) override
    {
        if (hasDisplayMode) *mode = display;
        return hasDisplayMode;
    }
    // Screen size is 0 here, so any display size the code under test sees comes from displayMode.
    int screenWidth() override { return 0; }
    int screenHeight() override { return 0; }
    bool fileVersion(const std::wstring&, platform::FileVersion* v) override
    {
        if (hasFileVersion) *v = version;
        return hasFileVersion;
    }
    // Volume serial and cpuid queries fail on every call, leaving their out values untouched.
    bool volumeSerial(const std::wstring&, uint32_t*) override { return false; }
    bool cpuidLeaf1(uint32_t*, uint32_t*) override { return false; }
};

// Keys and names without case; a read into a buffer smaller than the data fails with MoreData,
// as RegQueryValueExW does.
class FakeRegistry : public platform::Registry {
public:
    // Stored as an Sz value with a terminating null (true asks toUtf16le for the terminator), so
    // values planted here look like terminated registry strings.
    void setString(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name,
                   const std::wstring& text)
    {
        platform::RegValue value;
        value.type = platform::RegType::Sz;
        value.data = platform::toUtf16le(text, true);
        setValue(root, subkey, name, value);
    }
    // operator[] creates an empty key. openKey then succeeds while every value query in it gives
    // FileNotFound.
    void createKey(platform::RegRoot root, const std::wstring& subkey) { keys_[keyOf(root, subkey)]; }

    // The access mode is ignored. Success comes only for keys made by createKey or by a write.
    platform::Win32Error openKey(platform::RegRoot root, const std::wstring& subkey, platform::RegAccess) override
    {
        return keys_.count(keyOf(root, subkey)) ? platform::err::Success : platform::err::FileNotFound;
    }
    platform::Win32Error queryValue(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name,
                                    platform::RegAccess, size_t capacity, platform::RegValue* out) override
    {
        auto key = keys_.find(keyOf(root, subkey));
        if (key == keys_.end()) return platform::err::FileNotFound;
        auto value = key->second.find(lower(name));
        if (value == key->second.end()) return platform::err::FileNotFound;
        out->type = value->second.type;
        // The stored data is compared with the caller's capacity. When it does not fit, the type
        // is still reported, but the data is cleared and MoreData is returned.
        if (value->second.data.size() > capacity) {
            out->data.clear();
            return platform::err::MoreData;
        }
        out->data = value->second.data;
        return platform::err::Success;
    }
    platform::Win32Error setValue(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name,
                                  const platform::RegValue& value) override
    {
        // A write creates the key if needed and replaces any value of the same name, whatever its
        // case.
        keys_[keyOf(root, subkey)][lower(name)] = value;
        return platform::err::Success;
    }
    platform::Win32Error deleteValue(platform::RegRoot root, const std::wstring& subkey,
                                     const std::wstring& name) override
    {
        auto key = keys_.find(keyOf(root, subkey));
        // A missing key and a missing value both give FileNotFound.
        if (key == keys_.end() || key->second.erase(lower(name)) == 0) return platform::err::FileNotFound;
        return platform::err::Success;
    }

private:
    // Lower-cases one wchar_t at a time. Both key paths and value names pass through here, which
    // is what makes lookups ignore case.
    static std::wstring lower(std::wstring text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
        return text;
    }
    static std::wstring keyOf(platform::RegRoot root, const std::wstring& subkey)
    {
        // Only LocalMachine gets its own prefix; any other root lands in the HKCU map.
        return (root == platform::RegRoot::LocalMachine ? L"HKLM\\" : L"HKCU\\") + lower(subkey);
    }
    // Lower-cased key path, then lower-cased value name, to value.
    std::map<std::wstring, std::map<std::wstring, platform::RegValue>> keys_;
};

// Returns the preset verdict for any path and records the last path asked about. addTrustedRoot
// reports failure on every call.
class FakeTrust : public platform::Trust {
public:
    platform::TrustVerdict verdict;
    std::wstring lastPath;

    platform::TrustVerdict verifyFile(const std::wstring& path) override
    {
        lastPath = path;
        return verdict;
    }
    bool addTrustedRoot(const std::string&) override { return false; }
};

}  // namespace fitest

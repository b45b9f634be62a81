#include "weblog/MachineInfo.h"

#include "platform/codepage.h"
#include "platform/registry.h"

namespace {

const wchar_t* const IdentityKey = L"SOFTWARE\\VadiZedi13";
const wchar_t* const GuidValue = L"guid";
const wchar_t* const UserIdValue = L"user_id";
// 260 narrow characters, terminator included, as the values are read by the ANSI API.
constexpr size_t ValueCapacityBytes = 260 * 2;

bool readText(const wchar_t* name, std::string& text)
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegRoot::LocalMachine, IdentityKey, name, platform::RegAccess::Read,
                                        ValueCapacityBytes, &value) != platform::err::Success) {
        return false;
    }
    text = platform::wideToMultiByte(platform::regValueText(value), platform::CodePageAnsi);
    return true;
}

platform::Win32Error writeText(const wchar_t* name, const std::string& text)
{
    platform::RegValue value;
    value.type = platform::RegType::Sz;
    value.data = platform::toUtf16le(platform::multiByteToWide(text, platform::CodePageAnsi), true);
    return platform::registry().setValue(platform::RegRoot::LocalMachine, IdentityKey, name, value);
}

}  // namespace

int MachineInfo::ReadIdentity(std::string& guid, std::string& userId)
{
    if (!readText(GuidValue, guid)) return -1;
    if (!readText(UserIdValue, userId)) return -1;
    return 0;
}

int MachineInfo::WriteIdentity(std::string guid, std::string userId)
{
    // setValue creates the key on the way; a failure of the first value means the key is out of reach.
    if (writeText(GuidValue, guid) != platform::err::Success) return -1;
    writeText(UserIdValue, userId);
    return 0;
}

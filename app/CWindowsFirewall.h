// Registers the setup's executable as an authorised application of the Windows Firewall, so the
// downloads it starts are not blocked. Holds nothing; every call opens and releases what it uses.
#pragma once

#include <string>

class CWindowsFirewall {
public:
    // 0 when the firewall's current profile could be had (whatever became of the entry), -1 when
    // COM or the profile is not available. Messages go to standard output only.
    int AuthorizeProgram(const std::wstring& path);
};

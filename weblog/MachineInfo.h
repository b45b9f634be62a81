// The per-machine identity in the registry: HKLM "SOFTWARE\VadiZedi13", values "guid" and "user_id".
#pragma once

#include <string>

class MachineInfo {
public:
    // 0, or -1 when the key or a value cannot be read; "guid" is read first and kept on a later failure.
    int ReadIdentity(std::string& guid, std::string& userId);
    // 0, or -1 when the key can be neither created nor opened.
    int WriteIdentity(std::string guid, std::string userId);
};

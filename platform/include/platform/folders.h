// Known folders. Every folder is a Windows-style path ending with a backslash.
#pragma once

#include <string>

#include "platform/service.h"

namespace platform {

class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    virtual std::wstring temp() = 0;          // GetTempPathW
    virtual std::wstring desktop() = 0;       // CSIDL_DESKTOPDIRECTORY
    virtual std::wstring programFiles() = 0;  // CSIDL_PROGRAM_FILES
    virtual std::wstring system() = 0;        // GetSystemDirectoryW
    virtual std::wstring modulePath() = 0;    // GetModuleFileNameW of the executable: a file, no backslash at the end
};

inline KnownFolders& knownFolders()
{
    return Service<KnownFolders>::get();
}

}  // namespace platform

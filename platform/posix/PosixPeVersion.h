// The fixed file version of a PE file's version resource (VS_FIXEDFILEINFO), read with every
// offset checked against the file.
#pragma once

#include <string>

#include "platform/system.h"

namespace platform {

class PosixPeVersion {
public:
    // RT_VERSION, its first name, its first language; false when any part is missing or broken.
    static bool read(const std::string& hostPath, FileVersion* version);
};

}  // namespace platform

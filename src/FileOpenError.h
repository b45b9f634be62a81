// The system's error code for a file the C library could not open.
#pragma once

#include <string>

#include "platform/errors.h"

// From errno after a failed open of `path`: a missing file, a missing folder, or no access.
platform::Win32Error fileOpenError(int error, const std::wstring& path);

// An image attribute: a bare archive name, or file='..' source='l,t,r,b' corner='l,t,r,b'
// mask='#..' fade='n' hole='true' dest='l,t,r,b'.
#pragma once

#include <cstdint>
#include <string>

#include "uikit/Types.h"

namespace uikit {

struct ImageAttributes {
    std::wstring file;
    bool hasSource = false;
    Rect source;
    Rect corner;
    Color mask = 0;
    std::uint8_t fade = 255;
    bool hole = false;
    bool hasDest = false;
    Rect dest;
};

// false when the value names no file.
bool ParseImageAttributes(const std::wstring& value, ImageAttributes& out);

}  // namespace uikit

// Text helpers of the posix layer: UTF-8 for host names and the case folding that Windows
// names compare with.
#pragma once

#include <string>

namespace platform {

class PosixText {
public:
    // Code points to UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
    static std::string toUtf8(const std::wstring& text);
    // UTF-8 to code points; every invalid byte becomes U+FFFD.
    static std::wstring fromUtf8(const std::string& text);
    // Upper case for comparisons without case, as the system compares names.
    static std::wstring foldCase(const std::wstring& text);
    static bool equalNoCase(const std::wstring& a, const std::wstring& b);
};

}  // namespace platform

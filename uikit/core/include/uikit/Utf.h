// UTF-8 and wide-string conversion (wchar_t is UTF-16 on Windows, UTF-32 on Linux).
#pragma once

#include <string>

namespace uikit {

// Invalid sequences become U+FFFD; never throws.
std::wstring Utf8ToWide(const std::string& utf8);
std::wstring Utf8ToWide(const char* data, std::size_t size);
std::string WideToUtf8(const std::wstring& wide);

// Code points of a wide string (UTF-16 pairs joined) and back.
std::u32string WideToUtf32(const std::wstring& wide);
std::wstring Utf32ToWide(const std::u32string& text);

// A letter of a right-to-left script (Hebrew, Arabic, Syriac, Thaana, N'Ko and their forms).
bool IsRightToLeftLetter(char32_t c);
bool HasRightToLeftLetter(const std::wstring& text);

}  // namespace uikit

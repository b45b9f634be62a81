// Text conversions by Windows code page. The "ANSI code page" of the process is a setting
// (1252 unless changed; 936 is available) so that code-page-936 texts can be reproduced anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr unsigned CodePageAnsi = 0;  // CP_ACP
constexpr unsigned CodePage1252 = 1252;
constexpr unsigned CodePage936 = 936;
constexpr unsigned CodePageUtf8 = 65001;  // CP_UTF8

unsigned ansiCodePage();
void setAnsiCodePage(unsigned codePage);

// WideCharToMultiByte / MultiByteToWideChar over whole strings. CodePageAnsi means ansiCodePage().
// Characters the code page cannot hold become '?' (as the system does with its default char).
std::string wideToMultiByte(const std::wstring& text, unsigned codePage);
std::wstring multiByteToWide(const std::string& text, unsigned codePage);

// UTF-16 little-endian bytes, the registry's and the wire's form of wide text on every OS
// (wchar_t is 32 bits on Linux).
std::vector<uint8_t> toUtf16le(const std::wstring& text, bool withTerminator);
std::wstring fromUtf16le(const uint8_t* bytes, size_t byteCount);  // stops at the first 0 unit
size_t utf16Length(const std::wstring& text);                      // UTF-16 units, no terminator

}  // namespace platform

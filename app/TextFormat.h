// The language files' formats filled in: the percentage and free space take one float ("%.1f"),
// the space needed names the product size where it says "%s".
#pragma once

#include <string>

// A format with any conversion other than one float is returned as it stands rather than handed
// to the formatter: the texts come from the skin, not from this program.
std::wstring FormatFloat(const std::wstring& format, double value);
std::wstring FormatProductSize(std::wstring format, const std::wstring& size);

/*
 * Fills the language files' formats, refusing any format whose conversions do not fit the one
 * argument given.
 */
#include "app/TextFormat.h"

#include <cstdio>

namespace {

// True only for exactly one %f with optional digits and dots, "%%" counting as literal: "%.1f%%"
// passes; "%s", a trailing '%' or two %f fail.
bool TakesOneFloat(const std::wstring& format)
{
    int floats = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        size_t j = i + 1;
        while (j < format.size() && (format[j] == L'.' || (format[j] >= L'0' && format[j] <= L'9'))) ++j;
        if (j >= format.size()) return false;
        if (format[j] == L'%' && j == i + 1) {
            i = j;
            continue;
        }
        if (format[j] != L'f') return false;
        ++floats;
        i = j;
    }
    return floats == 1;
}

}  // namespace

std::wstring FormatFloat(const std::wstring& format, double value)
{
    if (!TakesOneFloat(format)) return format;
    std::wstring out(format.size() + 64, L'\0');
    const int n = std::swprintf(out.data(), out.size(), format.c_str(), value);
    // Output beyond the 64 spare characters, such as %f of 1e300, makes swprintf fail and gives
    // back the format.
    if (n < 0) return format;
    out.resize(static_cast<size_t>(n));
    return out;
}

std::wstring FormatProductSize(std::wstring format, const std::wstring& size)
{
    // Only the first "%s" is replaced.
    const size_t at = format.find(L"%s");
    if (at != std::wstring::npos) format.replace(at, 2, size);
    return format;
}

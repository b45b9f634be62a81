#include "app/SafeNames.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>

namespace {

constexpr size_t MaxComponentUnits = 255;  // NTFS and the usual Linux file systems

bool refusedInName(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'/' ||
           c == L'\\' || c == L'|' || c == L'?' || c == L'*';
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return i == a.size() && b[i] == L'\0';
}

// Windows also reads the superscript digits as port numbers.
bool isPortDigit(wchar_t c)
{
    return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension follows them.
bool isDeviceName(const std::wstring& name)
{
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (equalsNoCase(stem, device)) return true;
    if (stem.size() == 4 && isPortDigit(stem[3]))
        return equalsNoCase(stem.substr(0, 3), L"COM") || equalsNoCase(stem.substr(0, 3), L"LPT");
    return false;
}

// Cut to what one component can hold (a pair of UTF-16 units is never split), then without the
// trailing dots and blanks Windows would drop.
void fitComponent(std::wstring& name)
{
    name = CutToUtf16Units(name, MaxComponentUnits);
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
}

std::wstring cleaned(const std::wstring& name)
{
    std::wstring out;
    out.reserve(name.size());
    for (wchar_t c : name) out += refusedInName(c) ? L'_' : c;
    fitComponent(out);
    if (!out.empty() && isDeviceName(out)) {
        out.insert(out.begin(), L'_');
        fitComponent(out);
    }
    return out;
}

bool isHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

template <typename Text>
bool hasHttpScheme(const Text& url)
{
    auto startsWith = [&](const char* scheme) {
        size_t i = 0;
        for (; scheme[i]; ++i)
            if (i >= url.size() || std::towlower(static_cast<wint_t>(url[i])) != static_cast<wint_t>(scheme[i]))
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

std::wstring SafeFileNameComponent(const std::wstring& name, const std::wstring& fallback)
{
    std::wstring safe = cleaned(name);
    if (safe.empty()) safe = cleaned(fallback);
    return safe;
}

std::wstring CutToUtf16Units(const std::wstring& text, size_t maxUnits)
{
    size_t units = 0;
    size_t at = 0;
    while (at < text.size()) {
        // A character beyond the basic plane takes two units: one wchar_t here on Linux, a pair on Windows.
        size_t length = 1;
        size_t width = 1;
        const uint32_t code = static_cast<uint32_t>(text[at]);
        if (code > 0xFFFF) {
            width = 2;
        } else if (isHighSurrogate(text[at]) && at + 1 < text.size()) {
            length = 2;
            width = 2;
        }
        if (units + width > maxUnits) break;
        units += width;
        at += length;
    }
    return text.substr(0, at);
}

bool IsHttpUrl(const std::wstring& url)
{
    return hasHttpScheme(url);
}

bool IsHttpUrl(const std::string& url)
{
    return hasHttpScheme(url);
}

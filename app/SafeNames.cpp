#include "app/SafeNames.h"

#include <cwctype>

namespace {

bool refusedInName(wchar_t c)
{
    return c < 0x20 || c == 0x7F || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'/' || c == L'\\' ||
           c == L'|' || c == L'?' || c == L'*';
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return i == a.size() && b[i] == L'\0';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension follows them.
bool isDeviceName(const std::wstring& name)
{
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (equalsNoCase(stem, device)) return true;
    if (stem.size() == 4 && (stem[3] >= L'1' && stem[3] <= L'9'))
        return equalsNoCase(stem.substr(0, 3), L"COM") || equalsNoCase(stem.substr(0, 3), L"LPT");
    return false;
}

std::wstring cleaned(const std::wstring& name)
{
    std::wstring out;
    out.reserve(name.size());
    for (wchar_t c : name) out += refusedInName(c) ? L'_' : c;
    while (!out.empty() && (out.back() == L'.' || out.back() == L' ')) out.pop_back();
    if (!out.empty() && isDeviceName(out)) out.insert(out.begin(), L'_');
    return out;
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

bool IsHttpUrl(const std::wstring& url)
{
    return hasHttpScheme(url);
}

bool IsHttpUrl(const std::string& url)
{
    return hasHttpScheme(url);
}

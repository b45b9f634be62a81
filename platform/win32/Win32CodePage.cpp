// Code-page conversions by the system's own tables. The "ANSI" code page is the setting, never
// the machine's: a 1252 or 936 text converts the same on every Windows.
#include <windows.h>

#include <atomic>

#include "platform/codepage.h"

namespace platform {
namespace {

std::atomic<unsigned> g_ansiCodePage{CodePage1252};

UINT resolve(unsigned codePage)
{
    return codePage == CodePageAnsi ? ansiCodePage() : codePage;
}

}  // namespace

unsigned ansiCodePage()
{
    return g_ansiCodePage.load(std::memory_order_relaxed);
}

// Never the machine's own code page: 0 leaves the setting as it is.
void setAnsiCodePage(unsigned codePage)
{
    if (codePage != CodePageAnsi) g_ansiCodePage.store(codePage, std::memory_order_relaxed);
}

std::string wideToMultiByte(const std::wstring& text, unsigned codePage)
{
    if (text.empty()) return {};
    const UINT cp = resolve(codePage);
    const int units = static_cast<int>(text.size());
    int size = ::WideCharToMultiByte(cp, 0, text.c_str(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    size = ::WideCharToMultiByte(cp, 0, text.c_str(), units, &out[0], size, nullptr, nullptr);
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

std::wstring multiByteToWide(const std::string& text, unsigned codePage)
{
    if (text.empty()) return {};
    const UINT cp = resolve(codePage);
    const int bytes = static_cast<int>(text.size());
    int size = ::MultiByteToWideChar(cp, 0, text.c_str(), bytes, nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<size_t>(size), L'\0');
    size = ::MultiByteToWideChar(cp, 0, text.c_str(), bytes, &out[0], size);
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

}  // namespace platform

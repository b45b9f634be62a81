/*
 * Converts between wide strings and UTF-8 and gives case-insensitive matching by folding to upper
 * case. toUtf8 joins surrogate pairs stored in separate wide units and turns lone surrogates or
 * out-of-range values into U+FFFD. fromUtf8 rejects overlong, surrogate and out-of-range sequences
 * the same way, one byte at a time. foldCase and equalNoCase share upper(), which maps ASCII
 * directly and asks towupper_l in a C.UTF-8 locale for everything else.
 */
#include "PosixText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace platform {

namespace {

void appendUtf8(std::string* out, uint32_t c)
{
    // Lone surrogates and values past U+10FFFF become U+FFFD, so this always appends valid UTF-8.
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For example, U+00E9 gives the bytes C3 A9.
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The UTF-8 locale for towupper_l, whatever locale the program runs in; nullptr leaves ASCII only.
locale_t utf8Locale()
{
    static const locale_t locale = [] {
        // Made once and kept for the life of the process; when newlocale fails it is null, and
        // non-ASCII characters then fold to themselves.
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

wchar_t upper(wchar_t c)
{
    // ASCII is mapped without the locale, so it folds the same way in every locale, even when
    // newlocale failed.
    if (c < 0x80) {
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    }
    const locale_t l = utf8Locale();
    return l ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), l)) : c;
}

}  // namespace

std::string PosixText::toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // A surrogate pair carried in 32-bit units is one character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(&out, c);
    }
    return out;
}

std::wstring PosixText::fromUtf8(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t c = 0;
        uint32_t minimum = 0;
        // Lead bytes C0 and C1 are left out because they could only start overlong two-byte forms,
        // and F5 and above because they pass U+10FFFF; such bytes keep length 0 and take the
        // invalid branch.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
            minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) {
                valid = false;
            } else {
                c = (c << 6) | (t & 0x3F);
            }
        }
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Only the lead byte of a bad sequence is consumed, so the next byte is examined
            // again; a truncated "E2 82" at the end gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += length;
    }
    return out;
}

std::wstring PosixText::foldCase(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        c = upper(c);
    }
    return out;
}

bool PosixText::equalNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Equal units skip the fold; sizes must match first, since upper maps one unit to one
        // unit.
        if (a[i] != b[i] && upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace platform

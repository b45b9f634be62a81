/*
 * Converts between UTF-8, wide strings and UTF-32. wchar_t holds UTF-16 where it is two bytes and
 * whole code points otherwise. Every malformed unit becomes U+FFFD, so decoding carries on past
 * bad input. WideToUtf8 goes through WideToUtf32, so surrogate pairs are joined before encoding.
 * The right-to-left helpers test single code points against fixed ranges.
 */
#include "uikit/Utf.h"

#include <cstdint>

namespace uikit {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// On two-byte wchar_t, values above U+FFFF become a surrogate pair. For example, U+1F600 minus
// 0x10000 is 0xF600, which gives high 0xD800+0x3D = 0xD83D and low 0xDC00+0x200 = 0xDE00.
void AppendWide(std::wstring& out, char32_t cp)
{
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

}  // namespace

std::wstring Utf8ToWide(const char* data, std::size_t size)
{
    std::wstring out;
    // Each input byte yields at most one output unit, and a four-byte sequence yields at most two,
    // so size is an upper bound.
    out.reserve(size);
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        unsigned char c = s[i];
        char32_t cp;
        std::size_t len;
        // The lead byte fixes the sequence length and its payload bits. A stray continuation byte
        // or a lead of 0xF8 and above falls to the else branch.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            AppendWide(out, Replacement);
            ++i;
            continue;
        }
        // A truncated sequence advances one byte only, so the bytes after it are decoded on their
        // own.
        if (i + len > size) {
            AppendWide(out, Replacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t Min[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Min is indexed by length. For example, C0 80 decodes to 0, which is below 0x80 and so
        // overlong; it yields one U+FFFD, and the lone 80 then yields another.
        if (!ok || cp < Min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            AppendWide(out, Replacement);
            ++i;
            continue;
        }
        AppendWide(out, cp);
        i += len;
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8)
{
    return Utf8ToWide(utf8.data(), utf8.size());
}

std::u32string WideToUtf32(const std::wstring& wide)
{
    std::u32string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Going through the unsigned type keeps a signed wchar_t from sign-extending.
        char32_t cp = static_cast<char32_t>(static_cast<std::make_unsigned<wchar_t>::type>(wide[i]));
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp < 0xE000) {
            // A high surrogate joins a following low one. For example, D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            if (cp < 0xDC00 && i + 1 < wide.size()) {
                char32_t lo = static_cast<char32_t>(static_cast<std::make_unsigned<wchar_t>::type>(wide[i + 1]));
                if (lo >= 0xDC00 && lo < 0xE000) {
                    out.push_back(0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // A lone or reversed surrogate becomes U+FFFD, and the next unit is examined
            // separately.
            out.push_back(Replacement);
            continue;
        }
        // On four-byte wchar_t, surrogates and values past U+10FFFF are replaced.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = Replacement;
        out.push_back(cp);
    }
    return out;
}

std::wstring Utf32ToWide(const std::u32string& text)
{
    std::wstring out;
    out.reserve(text.size());
    // Invalid code points are replaced before encoding, the same as in WideToUtf32.
    for (char32_t cp : text) AppendWide(out, (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) ? Replacement : cp);
    return out;
}

bool IsRightToLeftLetter(char32_t c)
{
    auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
    // Marks, Arabic-Indic digits and the Arabic number signs are left out: they carry no direction
    // of their own.
    if (in(0x0591, 0x05CF) || in(0x0600, 0x061F) || in(0x064B, 0x066D) || c == 0x0670 || in(0x06D6, 0x06E4) ||
        in(0x06E7, 0x06ED) || in(0x06F0, 0x06F9))
        return false;
    // The exclusions above are tested first, so they win over these wider ranges that contain
    // them.
    return in(0x0590, 0x08FF) || in(0xFB1D, 0xFDFF) || in(0xFE70, 0xFEFE) || in(0x10800, 0x10FFF) ||
           in(0x1E800, 0x1EFFF);
}

bool HasRightToLeftLetter(const std::wstring& text)
{
    // Going through UTF-32 lets characters past U+FFFF, which are stored as pairs, be tested as
    // one code point.
    for (char32_t c : WideToUtf32(text))
        if (IsRightToLeftLetter(c)) return true;
    return false;
}

std::string WideToUtf8(const std::wstring& wide)
{
    std::string out;
    // This is only a lower bound, since each code point takes one to four bytes.
    out.reserve(wide.size());
    for (char32_t cp : WideToUtf32(wide)) {
        // The byte count grows with the code point. For example, U+00E9 gives 0xC0|3 = C3, then
        // 0x80|0x29 = A9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace uikit

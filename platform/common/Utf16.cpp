// UTF-16LE bytes for the registry and the wire. wchar_t holds UTF-16 units on Windows and code
// points on Linux; both give the same bytes here.
#include "platform/codepage.h"

namespace platform {

namespace {

// On Windows each wchar_t is already one UTF-16 unit and is written as it stands, surrogates
// included; only the Linux build splits code points above 0xFFFF into pairs.
constexpr bool WideIsUtf16 = sizeof(wchar_t) == 2;

void putUnit(std::vector<uint8_t>* out, uint32_t unit)
{
    out->push_back(static_cast<uint8_t>(unit & 0xFF));
    out->push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> toUtf16le(const std::wstring& text, bool withTerminator)
{
    std::vector<uint8_t> out;
    // The reserve counts one unit per character plus a terminator; surrogate pairs on Linux only
    // make the vector grow past it.
    out.reserve((text.size() + 1) * 2);
    for (wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        if (WideIsUtf16 || c < 0x10000) {
            putUnit(&out, c & 0xFFFF);
        } else if (c <= 0x10FFFF) {
            // Example: U+1F600 gives v = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and
            // the low unit is 0xDC00 + 0x200 = 0xDE00.
            const uint32_t v = c - 0x10000;
            putUnit(&out, 0xD800 + (v >> 10));
            putUnit(&out, 0xDC00 + (v & 0x3FF));
        } else {
            // A value beyond U+10FFFF cannot be encoded and is written as the single unit U+FFFD.
            putUnit(&out, 0xFFFD);
        }
    }
    if (withTerminator) {
        putUnit(&out, 0);
    }
    return out;
}

std::wstring fromUtf16le(const uint8_t* bytes, size_t byteCount)
{
    std::wstring out;
    if (bytes == nullptr) {
        return out;
    }
    // An odd final byte is dropped, since it is only half a unit.
    const size_t units = byteCount / 2;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = bytes[2 * i] | (static_cast<uint32_t>(bytes[2 * i + 1]) << 8);
        if (unit == 0) {
            break;
        }
        // A high surrogate is joined only when a following unit exists and is a low surrogate; on
        // Windows both units are kept as they are.
        if (!WideIsUtf16 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t low = bytes[2 * i + 2] | (static_cast<uint32_t>(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        // A lone surrogate stays as it is, as the system keeps it.
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

size_t utf16Length(const std::wstring& text)
{
    if (WideIsUtf16) {
        return text.size();
    }
    size_t units = 0;
    for (wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        // This matches what toUtf16le writes: 2 units for each code point from 0x10000 to
        // 0x10FFFF, and 1 for anything else, including the U+FFFD written for out-of-range values.
        units += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
    }
    return units;
}

}  // namespace platform

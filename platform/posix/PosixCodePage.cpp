// Code pages on Linux: UTF-8 and 1252 by our own tables, 936 through iconv (CP936, GBK with the
// euro sign). No best-fit mapping: what the code page lacks becomes '?'.
#include "platform/codepage.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

#include "PosixText.h"

namespace platform {

namespace {

std::atomic<unsigned> g_ansiCodePage{CodePage1252};

// 0x80..0x9F of code page 1252; the five unassigned bytes map to the C1 controls of the same value.
constexpr uint16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string wideTo1252(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (Cp1252High[i] == c) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

std::wstring wideFrom1252(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? static_cast<wchar_t>(Cp1252High[b - 0x80]) : static_cast<wchar_t>(b));
    }
    return out;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; a sequence the target cannot take, or an invalid one, becomes `replacement`
    // and is skipped by `skip(in, at)` bytes.
    template <class Skip>
    std::string convert(const std::string& in, const char* replacement, Skip skip)
    {
        std::string out;
        char buffer[4096];
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            const size_t result = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (result != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (cut off at the end).
            out += replacement;
            const size_t n = skip(src, left);
            src += n;
            left -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t room = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t cd_;
};

size_t utf8SequenceLength(const char* s, size_t left)
{
    const unsigned char b = static_cast<unsigned char>(s[0]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return n > left ? left : n;
}

std::string wideTo936(const std::wstring& text)
{
    Iconv cd("CP936", "UTF-8");
    if (!cd.ok()) {
        return {};
    }
    return cd.convert(PosixText::toUtf8(text), "?", utf8SequenceLength);
}

std::wstring wideFrom936(const std::string& text)
{
    Iconv cd("UTF-8", "CP936");
    if (!cd.ok()) {
        return {};
    }
    // A lead byte without a valid trail byte is one unknown character; the trail byte is read again.
    const std::string utf8 = cd.convert(text, "?", [](const char*, size_t) { return size_t{1}; });
    return PosixText::fromUtf8(utf8);
}

unsigned resolve(unsigned codePage)
{
    return codePage == CodePageAnsi ? ansiCodePage() : codePage;
}

}  // namespace

unsigned ansiCodePage()
{
    return g_ansiCodePage.load(std::memory_order_relaxed);
}

void setAnsiCodePage(unsigned codePage)
{
    if (codePage != CodePageAnsi) {
        g_ansiCodePage.store(codePage, std::memory_order_relaxed);
    }
}

std::string wideToMultiByte(const std::wstring& text, unsigned codePage)
{
    switch (resolve(codePage)) {
    case CodePageUtf8: return PosixText::toUtf8(text);
    case CodePage1252: return wideTo1252(text);
    case CodePage936: return wideTo936(text);
    default: return {};
    }
}

std::wstring multiByteToWide(const std::string& text, unsigned codePage)
{
    switch (resolve(codePage)) {
    case CodePageUtf8: return PosixText::fromUtf8(text);
    case CodePage1252: return wideFrom1252(text);
    case CodePage936: return wideFrom936(text);
    default: return {};
    }
}

}  // namespace platform

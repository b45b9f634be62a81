/*
 * Parses a decimal integer as C's strtol family reads one, with range limits in place of overflow.
 */
#include "app/DescriptorText.h"

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool ReadDecimal(const std::string& text, int64_t minimum, int64_t maximum, int64_t* value)
{
    size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;

    // Accumulated as a magnitude so that the most negative value fits too.
    const uint64_t limit = negative ? uint64_t(0) - static_cast<uint64_t>(minimum) : static_cast<uint64_t>(maximum);
    uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        // Rejects a digit that would take magnitude*10+digit past limit: limit 100, magnitude 10,
        // digit 1 gives 9, so 101 fails.
        if (digit > limit || magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    *value = negative ? static_cast<int64_t>(uint64_t(0) - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

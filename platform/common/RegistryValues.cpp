// Registry data as text: REG_SZ up to its terminator, REG_MULTI_SZ as its list of strings.
#include "platform/codepage.h"
#include "platform/registry.h"

namespace platform {

std::wstring regValueText(const RegValue& value)
{
    // The type is not checked: a read into a text buffer takes whatever bytes are stored.
    return fromUtf16le(value.data.data(), value.data.size());
}

std::vector<std::wstring> regValueStrings(const RegValue& value)
{
    std::vector<std::wstring> strings;
    const std::vector<uint8_t>& data = value.data;
    const size_t units = data.size() / 2;
    size_t start = 0;
    for (size_t i = 0; i <= units; ++i) {
        const bool atEnd = i == units;
        const bool terminator = !atEnd && data[2 * i] == 0 && data[2 * i + 1] == 0;
        if (!atEnd && !terminator) {
            continue;
        }
        if (terminator || i > start) {
            strings.push_back(fromUtf16le(data.data() + 2 * start, (i - start) * 2));
        }
        start = i + 1;
    }
    // The empty strings at the end close the list; empty strings inside it are entries (a pending
    // delete has an empty target).
    while (!strings.empty() && strings.back().empty()) {
        strings.pop_back();
    }
    return strings;
}

}  // namespace platform

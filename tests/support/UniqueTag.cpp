/*
 * Builds a per-process tag once, from the process id and part of a fresh GUID, and offers it as a
 * wide and as a narrow string.
 */
#include "UniqueTag.h"

#include <cstdio>

#include "platform/guid.h"
#include "platform/process.h"

namespace testsupport {

const std::wstring& uniqueTag()
{
    // Initialised on the first call only, for example "4120-" followed by 12 hex digits.
    static const std::wstring tag = [] {
        platform::Guid guid;
        platform::createGuid(&guid);
        wchar_t random[16];
        std::swprintf(random, 16, L"%08lx%04x", static_cast<unsigned long>(guid.data1),
                      static_cast<unsigned>(guid.data2));
        return std::to_wstring(platform::processes().currentId()) + L"-" + random;
    }();
    return tag;
}

std::string uniqueTagA()
{
    const std::wstring& tag = uniqueTag();
    // The tag holds only digits, '-' and hex digits, so each character narrows unchanged.
    return std::string(tag.begin(), tag.end());
}

}  // namespace testsupport

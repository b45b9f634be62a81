/*
 * Trims white space, as judged by iswspace, from both ends; an all-space string comes back empty.
 */
#include "WideStrings.h"

#include <cwctype>

namespace uikit {

std::wstring TrimSpaces(const std::wstring& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace uikit

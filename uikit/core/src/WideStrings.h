// Helpers over wide strings shared by the attribute and markup parsers.
#pragma once

#include <string>

namespace uikit {

// `s` without leading and trailing white space.
std::wstring TrimSpaces(const std::wstring& s);

}  // namespace uikit

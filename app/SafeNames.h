// Names and URLs that come from outside (the descriptor reply, the embedded descriptor) before they
// form a path, a registry key, a command-line argument or a request.
#pragma once

#include <cstddef>
#include <string>

// One file-name component that stays under whatever folder it is joined to: separators, device and
// drive names, control characters and the characters Windows refuses become '_', it is cut to the
// 255 UTF-16 units one component holds, and trailing dots and blanks go. An empty result (or a name
// of dots only) gives `fallback`, made safe the same way.
std::wstring SafeFileNameComponent(const std::wstring& name, const std::wstring& fallback);

// The longest start of `text` that fits in `maxUnits` UTF-16 units without splitting a pair.
std::wstring CutToUtf16Units(const std::wstring& text, size_t maxUnits);

// Whether the URL's scheme is http or https (any case); everything else counts as no URL.
bool IsHttpUrl(const std::wstring& url);
bool IsHttpUrl(const std::string& url);

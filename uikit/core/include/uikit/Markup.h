// The inline markup of texts: {f n}...{/f} font n of the window's list, {c #RRGGBB}...{/c} colour
// (also #AARRGGBB), {a}...{/a} or {a target}...{/a} link, {u}...{/u} underline, {n} line break.
// Anything else in braces, and closing tags without an opening one, is plain text or ignored:
// unmatched closing tags are harmless.
#pragma once

#include <string>
#include <vector>

#include "uikit/Types.h"

namespace uikit {

struct MarkupSpan {
    std::wstring text;
    int font = -1;          // font id, -1 for the control's own font
    bool hasColor = false;  // false: the control's text colour
    Color color = 0;        // opaque 0xFFRRGGBB when hasColor
    bool underline = false;
    int link = -1;  // index of the {a} the span lies in (0 = first link of the text)
};

struct ParsedMarkup {
    std::vector<MarkupSpan> spans;    // adjacent spans of equal style are merged
    std::vector<std::wstring> links;  // target of each link ({a target}), empty for a bare {a}
    std::wstring PlainText() const;   // the texts of all spans joined
};

ParsedMarkup ParseMarkup(const std::wstring& text);

}  // namespace uikit

/*
 * Turns text with brace tags into styled spans and a list of link targets. {f n}, {c colour}, {u}
 * and {a target} open a style, and {/f}, {/c}, {/u} and {/a} close one; fonts and colours nest on
 * stacks, underline is counted, and one link is open at a time. Plain characters build up in a
 * pending buffer, which is flushed into a span whenever the style is about to change. A new span
 * is started only when the style differs from the last span's. Tags that are malformed or unknown
 * stay in the text as written.
 */
#include "uikit/Markup.h"

#include "WideStrings.h"
#include "uikit/Control.h"

namespace uikit {

namespace {

// -1 for font and link means "none". color is meaningful only while hasColor is set.
struct Style {
    int font = -1;
    bool hasColor = false;
    Color color = 0;
    bool underline = false;
    int link = -1;
};

bool SameStyle(const MarkupSpan& span, const Style& s)
{
    // Colour values are compared only when a colour is set, so two uncoloured spans match whatever
    // their stored color.
    return span.font == s.font && span.hasColor == s.hasColor && (!s.hasColor || span.color == s.color) &&
           span.underline == s.underline && span.link == s.link;
}

}  // namespace

std::wstring ParsedMarkup::PlainText() const
{
    std::wstring out;
    for (const auto& s : spans) out += s.text;
    return out;
}

ParsedMarkup ParseMarkup(const std::wstring& text)
{
    ParsedMarkup result;
    std::vector<int> fonts;
    std::vector<Color> colors;
    int underline = 0;
    int link = -1;

    // The style in force is the top of each stack, and underline stays on while any {u} is still
    // open.
    auto current = [&]() {
        Style s;
        s.font = fonts.empty() ? -1 : fonts.back();
        s.hasColor = !colors.empty();
        s.color = colors.empty() ? 0 : colors.back();
        s.underline = underline > 0;
        s.link = link;
        return s;
    };
    auto append = [&](const std::wstring& piece) {
        if (piece.empty()) return;
        Style s = current();
        // Adjacent pieces in the same style join one span, so "a{u}{/u}b" yields a single span
        // "ab".
        if (!result.spans.empty() && SameStyle(result.spans.back(), s)) {
            result.spans.back().text += piece;
            return;
        }
        MarkupSpan span;
        span.text = piece;
        span.font = s.font;
        span.hasColor = s.hasColor;
        span.color = s.color;
        span.underline = s.underline;
        span.link = s.link;
        result.spans.push_back(std::move(span));
    };

    std::wstring pending;
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'{') {
            pending.push_back(c);
            ++i;
            continue;
        }
        std::size_t close = text.find(L'}', i + 1);
        std::size_t nextOpen = text.find(L'{', i + 1);
        // A '{' stays literal when there is no '}', when another '{' comes first, or when the
        // closing brace is more than 64 characters away. For example, "a{b{c}" keeps the first '{'
        // as text.
        if (close == std::wstring::npos || (nextOpen != std::wstring::npos && nextOpen < close) || close - i > 64) {
            pending.push_back(c);
            ++i;
            continue;
        }
        std::wstring tag = text.substr(i + 1, close - i - 1);
        std::wstring name = tag, arg;
        std::size_t space = tag.find(L' ');
        if (space != std::wstring::npos) {
            name = tag.substr(0, space);
            arg = TrimSpaces(tag.substr(space + 1));
        }
        bool known = true;
        // {f} takes an integer font id. A tag with a non-numeric or missing argument is kept as
        // plain text.
        if (name == L"f" && !arg.empty()) {
            int id = 0;
            if (ParseInt(arg, id)) {
                append(pending);
                pending.clear();
                fonts.push_back(id);
            } else {
                known = false;
            }
        } else if (name == L"c" && !arg.empty()) {
            Color color = 0;
            // The leading '#' is optional in the tag and is added before parsing.
            std::wstring value = arg[0] == L'#' ? arg : L"#" + arg;
            if (ParseColor(value, color)) {
                append(pending);
                pending.clear();
                colors.push_back(color);
            } else {
                known = false;
            }
        } else if (name == L"a") {
            append(pending);
            pending.clear();
            // Links do not nest: a second {a} while one is open adds no new target, and the text
            // continues under the first link.
            if (link < 0) {
                link = static_cast<int>(result.links.size());
                result.links.push_back(arg);
            }
        } else if (name == L"u" && arg.empty()) {
            append(pending);
            pending.clear();
            ++underline;
        } else if (name == L"n" && arg.empty()) {
            // A line break goes into pending, so it stays inside the current span and does not
            // start a new one.
            pending.push_back(L'\n');
        } else if (name == L"/f" || name == L"/c" || name == L"/a" || name == L"/u") {
            // Closing tags without an opening one are dropped.
            append(pending);
            pending.clear();
            if (name == L"/f" && !fonts.empty())
                fonts.pop_back();
            else if (name == L"/c" && !colors.empty())
                colors.pop_back();
            else if (name == L"/a")
                link = -1;
            else if (name == L"/u" && underline > 0)
                --underline;
        } else {
            known = false;
        }
        if (!known) {
            // Unknown tags, including a valid name with the wrong arguments, are kept verbatim
            // with their braces.
            pending += text.substr(i, close - i + 1);
        }
        i = close + 1;
    }
    append(pending);
    return result;
}

}  // namespace uikit

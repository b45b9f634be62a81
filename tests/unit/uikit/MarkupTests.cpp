/*
 * Checks ParseMarkup on a table of strings. Each input must split into spans carrying text, font
 * id, optional colour, underline flag and link index, with -1 meaning no font or no link. Tags
 * that do not parse stay as text, {n} becomes a newline, and nested colours restore the outer one.
 * It also checks the list of link targets and PlainText, which joins the span text without the
 * tags.
 */
#include <gtest/gtest.h>

#include "uikit/Markup.h"

using namespace uikit;

namespace {

struct Span {
    std::wstring text;
    int font;
    Color color;  // 0: none
    bool underline;
    int link;
};

struct Case {
    const wchar_t* markup;
    std::vector<Span> spans;
};

}  // namespace

TEST(Markup, ParsesFontColourLinkAndUnderlineTags)
{
    const Case cases[] = {
        {L"plain", {{L"plain", -1, 0, false, -1}}},
        {L"{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #0B6CDE}Licence{/c}{/u}{/a}{/f}",
         {{L"I've read and agreed", 1, 0xFF000000, false, -1},
          {L" ", -1, 0, false, -1},
          {L"Licence", 1, 0xFF0B6CDE, true, 0}}},
        // Unmatched closing tags are harmless.
        {L"{f 1}You have already installed it.{/c}{/f}", {{L"You have already installed it.", 1, 0, false, -1}}},
        {L"{/f}{/c}{/u}{/a}tail", {{L"tail", -1, 0, false, -1}}},
        // Nesting restores the outer style.
        {L"{c #112233}a{c #445566}b{/c}c{/c}",
         {{L"a", -1, 0xFF112233, false, -1}, {L"b", -1, 0xFF445566, false, -1}, {L"c", -1, 0xFF112233, false, -1}}},
        // Not markup: kept as text.
        {L"100% {x} {f} {c red} {", {{L"100% {x} {f} {c red} {", -1, 0, false, -1}}},
        {L"%0.f%%{n}next", {{L"%0.f%%\nnext", -1, 0, false, -1}}},
        {L"{a}one{/a}{a two}2{/a}", {{L"one", -1, 0, false, 0}, {L"2", -1, 0, false, 1}}},
        {L"", {}},
    };
    // SCOPED_TRACE takes a narrow string, so each wide character is narrowed for the label.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.markup, c.markup + wcslen(c.markup)));
        ParsedMarkup parsed = ParseMarkup(c.markup);
        ASSERT_EQ(parsed.spans.size(), c.spans.size());
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            const MarkupSpan& got = parsed.spans[i];
            const Span& want = c.spans[i];
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.font, want.font);
            // #000000 is expected as 0xFF000000, so a black colour tag never equals 0 and stays
            // distinct from a span without colour.
            EXPECT_EQ(got.hasColor, want.color != 0);
            if (want.color != 0) {
                EXPECT_EQ(got.color, want.color);
            }
            EXPECT_EQ(got.underline, want.underline);
            EXPECT_EQ(got.link, want.link);
        }
    }
    // Links are numbered in order of appearance, and the target of {a two} is two.
    ParsedMarkup links = ParseMarkup(L"{a}one{/a}{a two}2{/a}");
    ASSERT_EQ(links.links.size(), 2u);
    EXPECT_EQ(links.links[1], L"two");
    EXPECT_EQ(ParseMarkup(L"{f 19}{c #555555}Or download the {/c}{/f}{f 19}{a}{u}package{/u}{/a}{/f}").PlainText(),
              L"Or download the package");
}

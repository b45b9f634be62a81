/*
 * Implements the Canvas drawing operations on a Cairo context, with text shaped and drawn through
 * Pango. Fills, outlines and clips all build their paths with RoundRectPath and unpack 0xAARRGGBB
 * colors. Clips nest through cairo_save and cairo_restore, counted in clipDepth_, and the
 * destructor unwinds any clips left open before it flushes the target. Each text call builds a
 * fresh layout with BuildLayout. BuildLayout joins the runs into one UTF-8 string, records each
 * run's byte range, and attaches font, color, underline and script attributes. Drawing, measuring,
 * caret and hit testing then read that layout.
 */
#include "uikit/CairoCanvas.h"

#include <algorithm>
#include <cmath>

#include <pango/pangocairo.h>

#include "uikit/Utf.h"

namespace uikit {

namespace {

void SetSource(cairo_t* cr, Color c)
{
    // Alpha is the top byte, followed by red, green and blue. For example, 0x80FF0000 gives red at
    // alpha 128/255, about 0.5.
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          ((c >> 24) & 0xFF) / 255.0);
}

bool Invisible(Color c)
{
    // Only a fully transparent color counts as invisible, and the fill and outline methods skip
    // drawing it.
    return (c >> 24) == 0;
}

void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry)
{
    // Radii are capped at half the side. For example, a 10x4 box asked for radius 5 gets rx 5 and
    // ry 2. A zero or negative radius gives a plain rectangle.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Starting a new sub-path keeps the outline from joining a current point left by earlier path
    // calls.
    cairo_new_sub_path(cr);
    // Each corner is an arc of the unit circle scaled by rx and ry, which makes an elliptic
    // quarter. The save and restore keep that scale from affecting later path or stroke state.
    auto corner = [&](double cx, double cy, double a1, double a2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
    };
    // Corners are added clockwise from the top-right in Cairo's y-down space. Each arc connects
    // with a line from the previous end, and those lines form the straight sides.
    corner(x + w - rx, y + ry, -M_PI / 2, 0);
    corner(x + w - rx, y + h - ry, 0, M_PI / 2);
    corner(x + rx, y + h - ry, M_PI / 2, M_PI);
    corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// UTF-8 text of the runs with the byte range of each run.
struct JoinedText {
    std::string utf8;
    std::vector<int> runStart;  // byte offset of each run
    // This is the byte offset just past each run. It equals runStart for a run with no text.
    std::vector<int> runEnd;
};

std::string ToUtf8(const std::wstring& s, bool singleLine)
{
    std::wstring t = s;
    // In single-line mode newlines become spaces. Carriage returns are removed in every mode.
    if (singleLine) std::replace(t.begin(), t.end(), L'\n', L' ');
    t.erase(std::remove(t.begin(), t.end(), L'\r'), t.end());
    return WideToUtf8(t);
}

PangoFontDescription* MakeFont(const FontSpec& font)
{
    PangoFontDescription* d = pango_font_description_new();
    std::string families = CairoCanvas::MapFontFamily(font.family);
    pango_font_description_set_family(d, families.c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The size is absolute, in pixels scaled to Pango units. Sizes below 1 are raised to 1.
    pango_font_description_set_absolute_size(d, std::max(1, font.size) * PANGO_SCALE);
    return d;
}

// Crisp, repeatable glyphs: the same picture on every machine of a kind.
void SetupContext(PangoLayout* layout)
{
    PangoContext* ctx = pango_layout_get_context(layout);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // The context takes its own copy of the options, so they can be destroyed at once.
    // context_changed makes the layout drop its cached shaping.
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
}

// Hangul syllables and jamo: Korean breaks lines between words, never inside one.
bool IsHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool IsCjk(char32_t c)
{
    // Any Hangul, the range from CJK radicals through unified ideographs, compatibility
    // ideographs, halfwidth and fullwidth forms, and planes 2 and 3 count as CJK.
    return IsHangul(c) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that CJK fonts draw a full em wide: outside CJK text it comes from a Latin font.
bool IsWidePunctuation(char32_t c)
{
    // Covers the curly quote marks U+2018 to U+201F, the ellipsis and the middle dot.
    return (c >= 0x2018 && c <= 0x201F) || c == 0x2026 || c == 0x00B7;
}

constexpr const char* LatinFamilies = "Noto Sans,DejaVu Sans,sans-serif";
// Isolates that keep a left-to-right run (a number and its percent sign) as written inside a
// right-to-left paragraph.
constexpr const char* LeftToRightIsolate = "\xE2\x81\xA6";
constexpr const char* PopDirectionalIsolate = "\xE2\x81\xA9";

void InsertAttribute(PangoAttrList* attrs, PangoAttribute* a, int start, int end)
{
    // Pango attribute ranges are byte offsets into the layout's UTF-8 text.
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(attrs, a);
}

// Per-character attributes of one run: Latin punctuation outside CJK text, no breaks inside a
// Korean word.
void AddScriptAttributes(PangoAttrList* attrs, const std::wstring& text, int byteStart, bool cjkText, bool cjkFamily)
{
    const std::u32string cps = WideToUtf32(text);
    int byte = byteStart;
    int wordStart = -1;
    bool wordHangul = false;
    auto endWord = [&](int at) {
        // Only a word containing a Hangul letter gets breaks disabled. The span runs from the word
        // start up to the separator and excludes it.
        if (wordStart >= 0 && wordHangul) InsertAttribute(attrs, pango_attr_allow_breaks_new(FALSE), wordStart, at);
        wordStart = -1;
        wordHangul = false;
    };
    for (char32_t c : cps) {
        // This is the code point's UTF-8 length, which keeps `byte` in step with offsets in the
        // joined text. For example, U+D55C takes 3 bytes.
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // Space, newline, tab and the ideographic space end a word.
        if (c == U' ' || c == U'\n' || c == U'\t' || c == 0x3000) {
            endWord(byte);
        } else {
            if (wordStart < 0) wordStart = byte;
            wordHangul = wordHangul || IsHangul(c);
        }
        // Wide punctuation is switched to Latin families only when the run's family list is a CJK
        // one and no run in the whole text contains CJK.
        if (cjkFamily && !cjkText && IsWidePunctuation(c))
            InsertAttribute(attrs, pango_attr_family_new(LatinFamilies), byte, byte + length);
        byte += length;
    }
    // Closes a word that runs to the end of the run.
    endWord(byte);
}

// Owns the Pango layout for one call, together with the joined text whose byte ranges index it.
// The destructor releases the layout.
struct Layout {
    PangoLayout* layout = nullptr;
    JoinedText text;
    bool rtl = false;
    ~Layout()
    {
        if (layout) g_object_unref(layout);
    }
};

void BuildLayout(cairo_t* cr, Layout& out, const std::vector<TextRun>& runs, int width, unsigned format)
{
    out.layout = pango_cairo_create_layout(cr);
    SetupContext(out.layout);
    // Wrapping needs WordBreak without SingleLine.
    const bool wrap = (format & text::WordBreak) != 0 && !(format & text::SingleLine);
    bool cjkText = false;
    for (const TextRun& run : runs) {
        // Both flags look at every run first because they apply to the whole paragraph. One CJK
        // character anywhere sets cjkText, and rtl needs RtlReading plus a right-to-left letter in
        // some run.
        for (char32_t c : WideToUtf32(run.text)) cjkText = cjkText || IsCjk(c);
        out.rtl = out.rtl || ((format & text::RtlReading) && HasRightToLeftLetter(run.text));
    }
    PangoAttrList* attrs = pango_attr_list_new();
    for (const TextRun& run : runs) {
        std::string piece = ToUtf8(run.text, (format & text::SingleLine) != 0);
        // In a right-to-left paragraph, a run is wrapped in isolates when it has no right-to-left
        // letter, no newline and at least one non-blank character. The isolate bytes lie outside
        // [start, end), so run ranges and attributes cover only the run's own text.
        const bool isolate = out.rtl && !HasRightToLeftLetter(run.text) && run.text.find(L'\n') == std::wstring::npos &&
                             run.text.find_first_not_of(L" \t") != std::wstring::npos;
        if (isolate) out.text.utf8 += LeftToRightIsolate;
        int start = static_cast<int>(out.text.utf8.size());
        out.text.utf8 += piece;
        int end = static_cast<int>(out.text.utf8.size());
        if (isolate) out.text.utf8 += PopDirectionalIsolate;
        out.text.runStart.push_back(start);
        out.text.runEnd.push_back(end);
        // An empty run keeps its equal byte range, which the link loop skips, but gets no
        // attributes.
        if (start == end) continue;
        // `piece` is converted back to wide so that the character walk matches its bytes, which
        // can differ from run.text once ToUtf8 has dropped carriage returns or replaced newlines.
        AddScriptAttributes(attrs, Utf8ToWide(piece), start, cjkText,
                            CairoCanvas::MapFontFamily(run.font.family).find("CJK") != std::string::npos);
        PangoFontDescription* fd = MakeFont(run.font);
        PangoAttribute* a = pango_attr_font_desc_new(fd);
        // The attribute keeps its own copy of the description, so the description is freed right
        // away.
        pango_font_description_free(fd);
        a->start_index = static_cast<guint>(start);
        a->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attrs, a);
        Color c = run.color;
        // Multiplying 8-bit channels by 257 gives 16 bits, so 0xFF maps to exactly 65535.
        a = pango_attr_foreground_new(static_cast<guint16>(((c >> 16) & 0xFF) * 257),
                                      static_cast<guint16>(((c >> 8) & 0xFF) * 257),
                                      static_cast<guint16>((c & 0xFF) * 257));
        a->start_index = static_cast<guint>(start);
        a->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attrs, a);
        if ((c >> 24) != 0xFF) {
            // Alpha is added only for colors that are not opaque. A zero alpha becomes 1 out of
            // 65535 rather than 0.
            a = pango_attr_foreground_alpha_new(static_cast<guint16>(std::max<unsigned>(1, ((c >> 24) & 0xFF) * 257)));
            a->start_index = static_cast<guint>(start);
            a->end_index = static_cast<guint>(end);
            pango_attr_list_insert(attrs, a);
        }
        // The underline comes from either the run or its font.
        if (run.underline || run.font.underline) {
            a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            a->start_index = static_cast<guint>(start);
            a->end_index = static_cast<guint>(end);
            pango_attr_list_insert(attrs, a);
        }
    }
    // The paragraph's direction is the language's, not the first letter's: a right-to-left message
    // that starts with a Latin name still reads from the right.
    pango_layout_set_auto_dir(out.layout, FALSE);
    // The base direction comes from out.rtl. context_changed must follow so that the layout picks
    // up the direction before the text is set.
    pango_context_set_base_dir(pango_layout_get_context(out.layout),
                               out.rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_layout_context_changed(out.layout);
    pango_layout_set_text(out.layout, out.text.utf8.c_str(), static_cast<int>(out.text.utf8.size()));
    pango_layout_set_attributes(out.layout, attrs);
    // The layout holds its own reference to the list, so this drops only the local one.
    pango_attr_list_unref(attrs);
    if (!runs.empty()) {
        // The layout's base font matters for empty lines and metrics.
        PangoFontDescription* fd = MakeFont(runs.front().font);
        pango_layout_set_font_description(out.layout, fd);
        pango_font_description_free(fd);
    }
    // Wrapping takes precedence over the ellipsis. With width 0 neither is applied and the layout
    // keeps its natural width, and DrawTextRuns detects this to align the text itself.
    if (wrap && width > 0) {
        pango_layout_set_width(out.layout, width * PANGO_SCALE);
        // Breaks between words, and inside a word only when that word alone exceeds the width.
        pango_layout_set_wrap(out.layout, PANGO_WRAP_WORD_CHAR);
    } else if ((format & text::EndEllipsis) && width > 0) {
        pango_layout_set_width(out.layout, width * PANGO_SCALE);
        pango_layout_set_ellipsize(out.layout, PANGO_ELLIPSIZE_END);
    }
    if (format & text::SingleLine) pango_layout_set_single_paragraph_mode(out.layout, TRUE);
    PangoAlignment align = (format & text::Center)  ? PANGO_ALIGN_CENTER
                           : (format & text::Right) ? PANGO_ALIGN_RIGHT
                                                    : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(out.layout, align);
}

// The size reaches to the far edge of the logical rectangle, so a positive offset is included. For
// example, logical x 2 and width 40 give a width of 42.
Size PixelExtent(PangoLayout* layout)
{
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    return {logical.x + logical.width, logical.y + logical.height};
}

// Byte offset in the UTF-8 form of `text` for wide-character index `index`.
int ByteIndex(const std::wstring& text, std::size_t index)
{
    // An index past the end is clamped. For example, L"aé" with index 2 gives 3 bytes.
    index = std::min(index, text.size());
    return static_cast<int>(WideToUtf8(text.substr(0, index)).size());
}

std::size_t WideIndex(const std::string& utf8, int byteIndex)
{
    // Byte indexes are clamped to [0, utf8.size()].
    byteIndex = std::max(0, std::min(byteIndex, static_cast<int>(utf8.size())));
    return Utf8ToWide(utf8.substr(0, static_cast<std::size_t>(byteIndex))).size();
}

}  // namespace

// cairo_reference lets the caller destroy its own context. The canvas keeps it alive until
// cairo_destroy in the destructor.
CairoCanvas::CairoCanvas(cairo_t* cr, Size size) : cr_(cairo_reference(cr)), size_(size) {}

CairoCanvas::~CairoCanvas()
{
    while (clipDepth_ > 0) PopClip();
    // The target is flushed only after the clips are unwound, and then a bitmap target, if any, is
    // told through Touch.
    cairo_surface_t* target = cairo_get_target(cr_);
    cairo_surface_flush(target);
    cairo_destroy(cr_);
    if (bitmap_) bitmap_->Touch();
}

std::unique_ptr<CairoCanvas> CairoCanvas::ForBitmap(Bitmap& target)
{
    if (target.IsEmpty()) return nullptr;
    // The surface wraps the bitmap's pixels in place with a stride of Width*4. An opaque bitmap
    // uses RGB24, which ignores the top byte.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.Pixels()), target.HasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
        target.Width(), target.Height(), target.Width() * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // The context holds its own reference to the surface, and the constructor takes its own
    // reference to the context, so both local references are dropped here.
    cairo_surface_destroy(surface);
    std::unique_ptr<CairoCanvas> canvas(new CairoCanvas(cr, {target.Width(), target.Height()}));
    cairo_destroy(cr);
    canvas->bitmap_ = &target;
    return canvas;
}

std::string CairoCanvas::MapFontFamily(const std::wstring& family)
{
    std::string name = WideToUtf8(family);
    std::string lower = name;
    // Lower-casing is done byte by byte, so only ASCII letters are folded. The original spelling
    // stays first in each list so that an installed family of that name is tried before the
    // fallbacks.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return "Noto Sans,DejaVu Sans,sans-serif";
    if (lower == "tahoma" || lower == "arial" || lower == "verdana" || lower == "segoe ui")
        return name + ",DejaVu Sans,Noto Sans,sans-serif";
    if (lower == "times new roman" || lower == "georgia")
        return name + ",Liberation Serif,DejaVu Serif,Noto Serif,serif";
    // This comparison is made on the exact UTF-8 bytes of the name, so it is case-sensitive.
    if (lower == "microsoft yahei" || name == "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91" || lower == "simsun")
        return name + ",Noto Sans CJK SC,Noto Sans,DejaVu Sans,sans-serif";
    if (lower == "meiryo ui" || lower == "meiryo") return name + ",Noto Sans CJK JP,Noto Sans,DejaVu Sans,sans-serif";
    if (lower == "batang" || lower == "gulim") return name + ",Noto Serif CJK KR,Noto Sans CJK KR,Noto Sans,sans-serif";
    return name + ",Noto Sans,DejaVu Sans,sans-serif";
}

// A plain rectangle is a round one of radius 0, which RoundRectPath draws as a rectangle; the same
// for the fill and the outline below.
void CairoCanvas::PushClip(const Rect& rect)
{
    PushRoundClip(rect, 0, 0);
}

void CairoCanvas::PushRoundClip(const Rect& rect, int radiusX, int radiusY)
{
    cairo_save(cr_);
    // A negative width or height is clamped to 0, so an inverted rect clips to an empty area.
    RoundRectPath(cr_, rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()), radiusX, radiusY);
    cairo_clip(cr_);
    // Each push adds one cairo_save that PopClip's restore matches, and clipDepth_ counts them.
    ++clipDepth_;
}

void CairoCanvas::PopClip()
{
    // Popping with no clip pushed does nothing.
    if (clipDepth_ == 0) return;
    cairo_restore(cr_);
    --clipDepth_;
}

void CairoCanvas::FillRect(const Rect& rect, Color color)
{
    FillRoundRect(rect, 0, 0, color);
}

void CairoCanvas::FillRoundRect(const Rect& rect, int radiusX, int radiusY, Color color)
{
    if (Invisible(color) || rect.IsEmpty()) return;
    SetSource(cr_, color);
    RoundRectPath(cr_, rect.left, rect.top, rect.Width(), rect.Height(), radiusX, radiusY);
    cairo_fill(cr_);
}

void CairoCanvas::FillGradient(const Rect& rect, Color from, Color to, bool vertical)
{
    if (rect.IsEmpty()) return;
    // The gradient runs between the rect's own edges, so `from` sits at the top or left and `to`
    // at the bottom or right.
    cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, rect.top, 0, rect.bottom)
                                  : cairo_pattern_create_linear(rect.left, 0, rect.right, 0);
    auto stop = [&](double at, Color c) {
        cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                          (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, from);
    stop(1, to);
    cairo_set_source(cr_, p);
    cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(cr_);
    // The context holds its own reference to the pattern, so the local one is released.
    cairo_pattern_destroy(p);
}

void CairoCanvas::DrawRect(const Rect& rect, int thickness, Color color)
{
    DrawRoundRect(rect, 0, 0, thickness, color);
}

void CairoCanvas::DrawRoundRect(const Rect& rect, int radiusX, int radiusY, int thickness, Color color)
{
    if (Invisible(color) || rect.IsEmpty() || thickness <= 0) return;
    SetSource(cr_, color);
    double t = thickness;
    cairo_set_line_width(cr_, t);
    // The stroke is centred on the path, so the path is inset by half the thickness. For example,
    // thickness 2 on (0,0,10,10) strokes an 8x8 path at (1,1) and keeps the line inside the rect.
    RoundRectPath(cr_, rect.left + t / 2, rect.top + t / 2, std::max(0.0, rect.Width() - t),
                  std::max(0.0, rect.Height() - t), radiusX, radiusY);
    cairo_stroke(cr_);
}

void CairoCanvas::DrawLine(Point from, Point to, int thickness, Color color)
{
    if (Invisible(color) || thickness <= 0) return;
    SetSource(cr_, color);
    cairo_set_line_width(cr_, thickness);
    // Odd widths are shifted half a pixel. For example, width 1 from (0,5) is centred on y 5.5 and
    // fills row 5 only.
    double off = (thickness % 2) ? 0.5 : 0.0;
    cairo_move_to(cr_, from.x + off, from.y + off);
    cairo_line_to(cr_, to.x + off, to.y + off);
    cairo_stroke(cr_);
}

void CairoCanvas::DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Rect& source, const Rect& corners,
                             std::uint8_t fade, bool hole)
{
    if (bitmap.IsEmpty() || dest.IsEmpty() || fade == 0) return;
    // The source rect is clamped to the bitmap.
    Rect src = source.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    if (src.IsEmpty()) return;
    // Cairo only reads from this surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.Pixels())),
        bitmap.HasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height(),
        bitmap.Width() * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    ForEachSlice(src, dest, corners, hole, [&](const Rect& from, const Rect& to) {
        const int sw = from.Width(), sh = from.Height(), dw = to.Width(), dh = to.Height();
        // A sub-surface lets the pad extension repeat the slice's own edge pixels when scaling,
        // instead of pixels from its neighbours.
        cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, from.left, from.top, sw, sh);
        cairo_save(cr_);
        cairo_rectangle(cr_, to.left, to.top, dw, dh);
        cairo_clip(cr_);
        cairo_translate(cr_, to.left, to.top);
        // For example, a slice 4 pixels wide drawn 20 wide is scaled by 5.
        cairo_scale(cr_, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
        cairo_set_source_surface(cr_, part, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr_);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // Unscaled slices use nearest sampling, which copies pixels exactly, while scaled ones are
        // filtered.
        cairo_pattern_set_filter(pattern, (dw == sw && dh == sh) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        if (fade == 255)
            cairo_paint(cr_);
        else
            cairo_paint_with_alpha(cr_, fade / 255.0);
        cairo_restore(cr_);
        cairo_surface_destroy(part);
    });
    cairo_surface_destroy(surface);
}

void CairoCanvas::DrawTextRuns(const Rect& rect, const std::vector<TextRun>& runs, unsigned format,
                               TextLayoutInfo* info)
{
    // `info` is cleared first so that every early return leaves it empty.
    if (info) *info = TextLayoutInfo{};
    if (runs.empty() || rect.Width() <= 0) return;
    Layout layout;
    BuildLayout(cr_, layout, runs, rect.Width(), format);
    if (layout.text.utf8.empty()) return;
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.layout, &ink, &logical);
    // A layout width exists only when wrapping or the ellipsis applied.
    const bool widthSet = pango_layout_get_width(layout.layout) > 0;
    double x = rect.left;
    if (!widthSet) {
        // Without a layout width Pango cannot align: place the line ourselves.
        if (format & text::Center)
            x = rect.left + (rect.Width() - logical.width) / 2.0 - logical.x;
        else if (format & text::Right)
            x = rect.right - logical.width - logical.x;
    }
    double y = rect.top;
    if ((format & text::VCenter) && pango_layout_get_line_count(layout.layout) == 1) {
        // One line sits on the baseline a Latin line of the same font would have: a fallback
        // font's taller line (Devanagari, Thai) must not lift the text.
        Layout probe;
        // The probe is a single "x" in the first run's font, built with no width.
        BuildLayout(cr_, probe, {TextRun{L"x", runs.front().font, 0xFF000000, false, -1}}, 0, text::SingleLine);
        PangoRectangle probeLogical;
        pango_layout_get_pixel_extents(probe.layout, nullptr, &probeLogical);
        // The probe is centred vertically, and the layout is shifted so that its first baseline
        // lands on the probe's. For example, rect top 0 and height 20 with a probe 16 high and
        // baseline 12 give 14, and a layout baseline of 15 puts y at -1.
        const double baseline = rect.top + (rect.Height() - probeLogical.height) / 2.0 +
                                pango_layout_get_baseline(probe.layout) / static_cast<double>(PANGO_SCALE);
        y = baseline - pango_layout_get_baseline(layout.layout) / static_cast<double>(PANGO_SCALE);
    } else if (format & text::VCenter) {
        y = rect.top + (rect.Height() - logical.height) / 2.0;
    } else if (format & text::Bottom) {
        y = rect.bottom - logical.height;
    }
    // Flooring keeps the text on whole pixels, and the link rects below use the same origin.
    x = std::floor(x);
    y = std::floor(y);
    // Unless NoClip is set, the text is clipped to the rect.
    bool clip = !(format & text::NoClip);
    if (clip) PushClip(rect);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout.layout);
    if (clip) PopClip();
    if (!info) return;
    info->size = {logical.width, logical.height};
    // Where each link's text landed, line by line.
    PangoLayoutIter* iter = pango_layout_get_iter(layout.layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle lineRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
        // Line extents are in Pango units relative to the layout top and are divided down to
        // pixels.
        int lineTop = static_cast<int>(y) + lineRect.y / PANGO_SCALE;
        int lineBottom = static_cast<int>(y) + (lineRect.y + lineRect.height) / PANGO_SCALE;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (runs[r].link < 0) continue;
            // Intersects the run's byte range with the bytes of this line.
            int start = std::max(layout.text.runStart[r], line->start_index);
            int end = std::min(layout.text.runEnd[r], line->start_index + line->length);
            if (start >= end) continue;
            int* ranges = nullptr;
            int n = 0;
            pango_layout_line_get_x_ranges(line, start, end, &ranges, &n);
            for (int i = 0; i < n; ++i) {
                int left = static_cast<int>(x) + ranges[2 * i] / PANGO_SCALE;
                // The x ranges are measured from the layout's left edge. Right edges round up so a
                // partial pixel stays inside the link rect.
                int right = static_cast<int>(x) + (ranges[2 * i + 1] + PANGO_SCALE - 1) / PANGO_SCALE;
                info->links.push_back(LinkRect{runs[r].link, Rect{left, lineTop, right, lineBottom}});
            }
            g_free(ranges);
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

Size CairoCanvas::MeasureTextRuns(const std::vector<TextRun>& runs, int maxWidth, unsigned format)
{
    if (runs.empty()) return {};
    Layout layout;
    BuildLayout(cr_, layout, runs, maxWidth, format);
    // When every run is empty the size is 0 by 0.
    if (layout.text.utf8.empty()) return {0, 0};
    return PixelExtent(layout.layout);
}

int CairoCanvas::TextCaretX(const std::wstring& text, const FontSpec& font, std::size_t index)
{
    Layout layout;
    // The caret is measured on a single run with no width, so neither alignment nor wrapping
    // applies. An index past the end gives the position after the last character.
    BuildLayout(cr_, layout, {TextRun{text, font, 0xFF000000, false, -1}}, 0, text::SingleLine);
    PangoRectangle pos;
    pango_layout_index_to_pos(layout.layout, ByteIndex(text, index), &pos);
    return pos.x / PANGO_SCALE;
}

std::size_t CairoCanvas::TextHitIndex(const std::wstring& text, const FontSpec& font, int x)
{
    // Empty text, or an x at or left of 0, hits index 0 without building a layout.
    if (text.empty() || x <= 0) return 0;
    Layout layout;
    BuildLayout(cr_, layout, {TextRun{text, font, 0xFF000000, false, -1}}, 0, text::SingleLine);
    int index = 0, trailing = 0;
    // A y of 0 aims at the first line.
    pango_layout_xy_to_index(layout.layout, x * PANGO_SCALE, 0, &index, &trailing);
    const std::string& utf8 = layout.text.utf8;
    // `trailing` counts characters after the one hit.
    const char* p = utf8.c_str() + std::min<std::size_t>(static_cast<std::size_t>(index), utf8.size());
    // The walk stops at the end of the string even if `trailing` asks for more.
    for (int i = 0; i < trailing && *p; ++i) p = g_utf8_next_char(p);
    // The result never exceeds the text length.
    return std::min(text.size(), WideIndex(utf8, static_cast<int>(p - utf8.c_str())));
}

}  // namespace uikit

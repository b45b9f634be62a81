/*
 * A process-wide font cache built on one memory device context, which answers which families are
 * installed, which glyphs a font has and its metrics. Font, MapFace, HasGlyphs, FallbackFace and
 * GetMetrics each take the one mutex; the Locked helpers let FallbackFace reach the font cache
 * without locking twice. MapFace and FallbackFace walk fixed lists of face names in order and keep
 * the first that EnumFontFamiliesExW reports as installed. Answers are cached, misses included, so
 * each name is enumerated once. HFONTs are cached by face, clamped size and style, and handed out
 * without passing ownership.
 */
#include "GdiFonts.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace uikit {

namespace {

// Face names are compared without case, both for the installed cache keys and when matching a
// layout face against the known families.
std::wstring Lower(const std::wstring& s)
{
    std::wstring out = s;
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

// Faces to try for a layout's face, in order: the Windows faces first, then what Wine and other
// systems have under other names.
std::vector<std::wstring> FaceCandidates(const std::wstring& layoutFace)
{
    // The layout's own face comes first, then a family list chosen by its lower-cased name. An
    // empty name goes straight to the list, and MapFace settles on Tahoma when none of the list is
    // installed.
    const std::wstring lower = Lower(layoutFace);
    std::vector<std::wstring> list;
    if (!layoutFace.empty()) list.push_back(layoutFace);
    // A Japanese or Korean face stands in for one of its own language: its Latin letters keep the
    // text's weight and spacing (Wine's Tahoma draws its bold as thin as its regular).
    if (lower == L"microsoft yahei" || layoutFace == L"\x5FAE\x8F6F\x96C5\x9ED1" || lower == L"simsun") {
        list.insert(list.end(), {L"Microsoft YaHei", L"SimSun", L"Noto Sans CJK SC", L"Tahoma", L"DejaVu Sans"});
    } else if (lower == L"meiryo ui" || lower == L"meiryo" || lower == L"ms ui gothic") {
        list.insert(list.end(), {L"Meiryo UI", L"Meiryo", L"MS UI Gothic", L"Noto Sans CJK JP", L"Tahoma"});
    } else if (lower == L"batang" || lower == L"gulim" || lower == L"malgun gothic") {
        list.insert(list.end(), {L"Malgun Gothic", L"Gulim", L"Batang", L"Noto Sans CJK KR", L"Tahoma"});
    } else if (lower == L"times new roman" || lower == L"georgia") {
        list.insert(list.end(), {L"Times New Roman", L"Liberation Serif", L"DejaVu Serif", L"Noto Serif", L"Tahoma"});
    } else {
        list.insert(list.end(), {L"Tahoma", L"Segoe UI", L"Arial", L"DejaVu Sans", L"Noto Sans"});
    }
    return list;
}

// Chooses a face list by the block the code point falls in. Han characters follow cjkHint: 'k' and
// 'j' choose the Korean or Japanese lists, and anything else the Chinese one. Hangul and kana
// choose their own lists whatever the hint, and code points in no listed block get a general list.
std::vector<std::wstring> ScriptFaces(char32_t cp, char cjkHint)
{
    auto in = [cp](char32_t a, char32_t b) { return cp >= a && cp <= b; };
    const bool hangul = in(0xAC00, 0xD7AF) || in(0x1100, 0x11FF) || in(0x3130, 0x318F);
    const bool kana = in(0x3040, 0x30FF) || in(0x31F0, 0x31FF);
    const bool han = in(0x2E80, 0x2FFF) || in(0x3000, 0x303F) || in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) ||
                     in(0xF900, 0xFAFF) || in(0xFE30, 0xFE4F) || in(0xFF00, 0xFFEF) || in(0x20000, 0x2FFFF);
    if (hangul || (han && cjkHint == 'k'))
        return {L"Malgun Gothic", L"Gulim", L"Noto Sans CJK KR", L"Noto Sans KR", L"Microsoft YaHei", L"SimSun"};
    if (kana || (han && cjkHint == 'j'))
        return {L"Meiryo UI", L"Meiryo", L"MS UI Gothic", L"Noto Sans CJK JP", L"Noto Sans JP", L"Microsoft YaHei"};
    if (han)
        return {L"Microsoft YaHei",    L"SimSun",       L"PMingLiU",
                L"Noto Sans CJK SC",   L"Noto Sans SC", L"WenQuanYi Zen Hei",
                L"Droid Sans Fallback"};
    if (in(0x0600, 0x06FF) || in(0x0750, 0x077F) || in(0xFB50, 0xFDFF) || in(0xFE70, 0xFEFF))
        // Faces made for Arabic first: Wine's own Tahoma has the letters but not every joined form.
        return {L"Segoe UI", L"Noto Sans Arabic", L"Noto Naskh Arabic", L"Tahoma", L"Arial", L"DejaVu Sans"};
    if (in(0x0900, 0x097F) || in(0xA8E0, 0xA8FF))
        return {L"Nirmala UI", L"Mangal", L"Noto Sans Devanagari", L"Lohit Devanagari", L"FreeSans"};
    if (in(0x0E00, 0x0E7F))
        return {L"Tahoma", L"Leelawadee UI", L"Leelawadee", L"Noto Sans Thai", L"Noto Sans Thai UI", L"Loma"};
    if (in(0x0590, 0x05FF)) return {L"Tahoma", L"Segoe UI", L"Noto Sans Hebrew", L"DejaVu Sans"};
    return {L"Tahoma", L"Segoe UI", L"Arial Unicode MS", L"Arial", L"DejaVu Sans", L"Noto Sans", L"Noto Sans Symbols"};
}

// Marks the family as found and returns 0, which stops the enumeration after the first match.
int CALLBACK OnFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

// A local static is initialised once, even when threads race into the first call.
GdiFonts& GdiFonts::Get()
{
    // Never destroyed: canvases on other threads may still be drawing while the process ends.
    static GdiFonts* fonts = new GdiFonts;
    return *fonts;
}

// One screen-compatible memory DC serves every query. Fonts are selected into it only briefly and
// the old object is restored each time.
GdiFonts::GdiFonts() : dc_(CreateCompatibleDC(nullptr)) {}

GdiFonts::~GdiFonts()
{
    for (auto& f : fonts_) DeleteObject(f.second);
    DeleteDC(dc_);
}

bool GdiFonts::IsInstalled(const std::wstring& face)
{
    // Answers, including no, are cached under the lower-cased name. The caller must hold mutex_.
    const std::wstring key = Lower(face);
    auto it = installed_.find(key);
    if (it != installed_.end()) return it->second;
    bool found = false;
    // Names that are empty or too long for LOGFONTW's face field are never enumerated and count as
    // not installed. The zeroed struct supplies the terminator.
    if (!face.empty() && face.size() < LF_FACESIZE) {
        LOGFONTW lf = {};
        lf.lfCharSet = DEFAULT_CHARSET;
        face.copy(lf.lfFaceName, face.size());
        EnumFontFamiliesExW(dc_, &lf, OnFamily, reinterpret_cast<LPARAM>(&found), 0);
    }
    installed_[key] = found;
    return found;
}

std::wstring GdiFonts::MapFace(const std::wstring& layoutFace)
{
    // Cached under the exact name, not the lower-cased one, so different spellings are resolved
    // separately but end in the same choice.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = mapped_.find(layoutFace);
    if (it != mapped_.end()) return it->second;
    std::wstring chosen = L"Tahoma";
    for (const auto& face : FaceCandidates(layoutFace)) {
        if (IsInstalled(face)) {
            chosen = face;
            break;
        }
    }
    mapped_[layoutFace] = chosen;
    return chosen;
}

HFONT GdiFonts::Font(const FontSpec& style, const std::wstring& face)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return FontLocked(style, face);
}

HFONT GdiFonts::FontLocked(const FontSpec& style, const std::wstring& face)
{
    // Size is clamped to 1..512 and passed as a negative lfHeight, which asks GDI for that
    // character height rather than cell height. The key includes underline, unlike the fallback
    // cache's key.
    const int size = std::max(1, std::min(style.size, 512));
    auto key = std::make_tuple(face, size, style.bold, style.italic, style.underline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    LOGFONTW lf = {};
    lf.lfHeight = -size;
    lf.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.italic ? TRUE : FALSE;
    lf.lfUnderline = style.underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Grey anti-aliasing: the canvas turns the rasterised text into coverage, which needs one value
    // per pixel rather than ClearType's three.
    lf.lfQuality = ANTIALIASED_QUALITY;
    face.copy(lf.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    HFONT font = CreateFontIndirectW(&lf);
    // If creation fails, the stock GUI font is cached under the key, so callers still get a handle
    // and the failure is not retried.
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts_[key] = font;
    return font;
}

bool GdiFonts::HasGlyphs(HFONT font, const wchar_t* text, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return HasGlyphsLocked(font, text, count);
}

bool GdiFonts::HasGlyphsLocked(HFONT font, const wchar_t* text, int count)
{
    // Zero characters count as covered.
    if (count <= 0) return true;
    std::vector<WORD> glyphs(static_cast<std::size_t>(count));
    HGDIOBJ old = SelectObject(dc_, font);
    // With GGI_MARK_NONEXISTING_GLYPHS, a missing character comes back as 0xFFFF.
    DWORD done = GetGlyphIndicesW(dc_, text, count, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc_, old);
    if (done == GDI_ERROR) return false;
    for (int i = 0; i < count; ++i) {
        // Surrogate halves are looked up one by one and never found; a pair is not judged here.
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF) continue;
        if (glyphs[static_cast<std::size_t>(i)] == 0xFFFF) return false;
    }
    return true;
}

std::wstring GdiFonts::FallbackFace(const FontSpec& style, char32_t cp, char cjkHint)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Cached per code point, hint, clamped size, bold and italic. The entry is inserted empty
    // before the search, so a code point no listed face draws is remembered as empty and not
    // searched for again.
    const auto key = std::make_tuple(cp, cjkHint, std::max(1, std::min(style.size, 512)), style.bold, style.italic);
    auto known = fallback_.find(key);
    if (known != fallback_.end()) return known->second;
    std::wstring& chosen = fallback_[key];
    wchar_t text[2];
    int count = 1;
    // Code points above the BMP are written as a surrogate pair. Example: U+20000 gives 0xD840
    // 0xDC00.
    if (cp >= 0x10000) {
        text[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        text[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        count = 2;
    } else {
        text[0] = static_cast<wchar_t>(cp);
    }
    for (const auto& face : ScriptFaces(cp, cjkHint)) {
        if (!IsInstalled(face)) continue;
        // A pair is not checked, because HasGlyphsLocked skips surrogate halves. Such code points
        // take the first installed face in their list.
        if (count == 2 || HasGlyphsLocked(FontLocked(style, face), text, count)) {
            chosen = face;
            break;
        }
    }
    return chosen;
}

GdiFonts::Metrics GdiFonts::GetMetrics(HFONT font)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = metrics_.find(font);
    if (it != metrics_.end()) return it->second;
    // Ascent and descent come from one GetTextMetricsW on the shared DC and are then cached per
    // HFONT.
    HGDIOBJ old = SelectObject(dc_, font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc_, &tm);
    SelectObject(dc_, old);
    Metrics m{tm.tmAscent, tm.tmDescent};
    metrics_[font] = m;
    return m;
}

}  // namespace uikit

/*
 * Parses an image attribute string into an ImageAttributes value. A string that is not in
 * key='value' form is taken whole as a file name. Otherwise each quoted pair is read in turn, and
 * every known key fills its field. Rectangles, colours, numbers and booleans go through the shared
 * parsers.
 */
#include "ImageAttributes.h"

#include <cwctype>

#include "WideStrings.h"
#include "uikit/Control.h"

namespace uikit {

bool ParseImageAttributes(const std::wstring& value, ImageAttributes& out)
{
    out = ImageAttributes{};
    // Without both a quote and an equals sign the value counts as a bare archive name, so "bg.png"
    // gives file "bg.png" after trimming.
    if (value.find(L'\'') == std::wstring::npos || value.find(L'=') == std::wstring::npos) {
        out.file = TrimSpaces(value);
        return !out.file.empty();
    }
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (std::iswspace(value[i]) || value[i] == L',')) ++i;
        std::size_t eq = value.find(L'=', i);
        // Text left over with no '=' ends the scan, and any pairs already read stay in out.
        if (eq == std::wstring::npos) break;
        std::wstring key = value.substr(i, eq - i);
        while (!key.empty() && std::iswspace(key.back())) key.pop_back();
        // The value is whatever lies between the next two quotes after '=', so a value cannot
        // itself contain a quote.
        std::size_t q1 = value.find(L'\'', eq);
        if (q1 == std::wstring::npos) break;
        std::size_t q2 = value.find(L'\'', q1 + 1);
        if (q2 == std::wstring::npos) break;
        std::wstring v = value.substr(q1 + 1, q2 - q1 - 1);
        i = q2 + 1;
        // Unknown keys are skipped silently. A key that appears twice keeps its later value.
        if (key == L"file" || key == L"res") {
            out.file = v;
        } else if (key == L"source") {
            out.hasSource = ParseRect(v, out.source);
        } else if (key == L"corner") {
            ParseRect(v, out.corner);
        } else if (key == L"mask") {
            ParseColor(v, out.mask);
        } else if (key == L"fade") {
            int f = 255;
            // Clamped to 0..255, so fade='300' gives 255 and fade='-5' gives 0. A value that is
            // not a number leaves the default 255.
            if (ParseInt(v, f)) out.fade = static_cast<std::uint8_t>(f < 0 ? 0 : f > 255 ? 255 : f);
        } else if (key == L"hole") {
            ParseBool(v, out.hole);
        } else if (key == L"dest") {
            out.hasDest = ParseRect(v, out.dest);
        }
    }
    return !out.file.empty();
}

}  // namespace uikit

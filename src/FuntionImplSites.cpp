// The site tables behind the analytics dimensions cd2 (channel) and cd3 (site label).
#include "src/FuntionImpl.h"

#include "src/BrandProfile.h"

#include <cstdio>

namespace {

// The maker's brand and channel names.
const char* const MakerShortForm = "VK";
const char* const SecondBrandName = "Mirelda";
const char* const ProductLine = "Korvane";
const char* const SecondProductLine = "Pellacor";
const char* const FurtherBrand = "Orvalis";
const char* const TwoLetterBrandCode = "OV";
const char* const ChineseSiteCode = "VKCN";
const char* const OnlineBrand = "Tamberlyn";
const char* const SecondOnlineBrand = "Quillara";
const char* const SecondOnlineBrandWord = "quillara";
const char* const FurtherBrandCode = "ZD";
const char* const NetworkSuffix = "-Net";
const char* const OnlineSuffix = " Online";

// Search engines: marker word in the lower-cased download URL, and the label it selects.
const char* const FirstEngineMarker = "google";
const char* const FirstEngineLabel = "VK-Google";
const char* const SecondEngineMarker = "bing";
const char* const SecondEngineLabel = "VK-Bing";
const char* const SecondOnlineBrandEngineLabel = "Quillara-Net-Google";

// Plain case-sensitive substring test; GetSiteName lower-cases the URL first, which makes its
// marker tests case-insensitive.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// "_marker_" or "_marker." anywhere in the URL.
bool hasEngineMarker(const std::string& url, const char* marker)
{
    // For example, with FirstEngineMarker a URL containing "_google_" or "_google." matches, but
    // one with "google" and no underscore before it does not.
    const std::string enclosed = std::string("_") + marker;
    return contains(url, enclosed + "_") || contains(url, enclosed + ".");
}

// Only ASCII A to Z change, so bytes of other characters are left as they are.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// Only 106, 116, 125 and 126 are PPC; these are the same ids whose labels in GetSiteName use
// NetworkSuffix.
std::string FuntionImpl::GetChannelType(int siteId)
{
    switch (siteId) {
    case 106:
    case 116:
    case 125:
    case 126: return "PPC";
    default: return "SEO";
    }
}

std::string FuntionImpl::GetSiteName(int siteId, std::string downloadUrl)
{
    // Lower-cased once here, so every marker below must be written in lower case.
    const std::string url = lowerAscii(downloadUrl);
    switch (siteId) {
    case 101: return MakerShortForm;
    case 102: return SecondBrandName;
    case 103: return ProductLine;
    case 105: return SecondProductLine;
    case 106:
        // The first engine marker is tested before the second, so a URL carrying both takes
        // FirstEngineLabel. A URL with neither falls back to MakerShortForm plus NetworkSuffix.
        if (hasEngineMarker(url, FirstEngineMarker)) return FirstEngineLabel;
        if (hasEngineMarker(url, SecondEngineMarker)) return SecondEngineLabel;
        return std::string(MakerShortForm) + NetworkSuffix;
    case 111: return FurtherBrand;
    case 114: return TwoLetterBrandCode;
    case 116: return std::string(TwoLetterBrandCode) + NetworkSuffix;
    case 118: return ChineseSiteCode;
    case 123:
        // The Online label needs both the brand flag and "_online" in the URL; either missing
        // gives the plain OnlineBrand.
        if (CurrentBrand().siteNameHasOnlineVariant && contains(url, "_online"))
            return std::string(OnlineBrand) + OnlineSuffix;
        return OnlineBrand;
    case 124: return SecondOnlineBrand;
    case 125: return std::string(OnlineBrand) + NetworkSuffix;
    case 126:
        // The word and the engine marker are joined with no separator, so the URL must contain
        // "_", SecondOnlineBrandWord, FirstEngineMarker and "." in one run.
        if (contains(url, std::string("_") + SecondOnlineBrandWord + FirstEngineMarker + ".")) {
            return SecondOnlineBrandEngineLabel;
        }
        return std::string(SecondOnlineBrand) + NetworkSuffix;
    case 127: return FurtherBrandCode;
    default: {
        // Any unlisted id is returned as its decimal text; 16 bytes hold every int value with its
        // sign.
        char text[16];
        std::snprintf(text, sizeof text, "%d", siteId);
        return text;
    }
    }
}

/*
 * Computes the run's texts and verdicts from their arguments alone, keeping no state between
 * calls.
 */
#include "app/InstallRunText.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

namespace {

constexpr std::uint32_t BucketSeconds = 10;
constexpr const wchar_t* MarkerSeparator = L"###";

constexpr const wchar_t* ProductPageLabels[] = {
    L"product_url_english",    L"product_url_japanese",   L"product_url_chinesesimp", L"product_url_spanish",
    L"product_url_german",     L"product_url_french",     L"product_url_russian",     L"product_url_portuguese",
    L"product_url_arabic",     L"product_url_italiano",   L"product_url_chinesetrad", L"product_url_korean",
    L"product_url_nederlands", L"product_url_indonesian", L"product_url_turkish",     L"product_url_hindi",
    L"product_url_thai",       L"product_url_malay",      L"product_url_swedish",     L"product_url_czech",
};

std::wstring Lowered(std::wstring text)
{
    // towlower follows the current C locale, so letters outside ASCII lower as that locale says.
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    // Only the text's prefix is lowered, so prefix must be passed in lower case.
    return text.size() >= prefix.size() && Lowered(text.substr(0, prefix.size())) == prefix;
}


}  // namespace

std::string DownloadTimeText(std::uint32_t seconds)
{
    if (seconds == 0) return "0s";
    const std::uint32_t k = seconds / BucketSeconds;
    const std::uint32_t r = seconds % BucketSeconds;
    // A multiple of ten closes its own bucket: 20 gives k 2, r 0, so [11~20s]; 21 gives k 2, r 1,
    // so [21~30s].
    const std::uint32_t first = r == 0 ? (k - 1) * BucketSeconds + 1 : k * BucketSeconds + 1;
    const std::uint32_t last = r == 0 ? k * BucketSeconds : (k + 1) * BucketSeconds;
    return "[" + std::to_string(first) + "~" + std::to_string(last) + "s]";
}

std::string InstallMinutesText(std::uint32_t milliseconds)
{
    // Cut to two decimals before printing with one: 59999 ms is 0.99998 minutes, cut to 0.99,
    // printed "1.0".
    const double minutes = std::floor(static_cast<double>(milliseconds) / 1000.0 / 60.0 * 100.0) / 100.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", minutes);
    return text;
}

bool IsStalePartialDownload(const std::wstring& markerLine, const std::wstring& version, const std::wstring& md5,
                            const std::wstring& md5Extra)
{
    std::wstring markedVersion, markedMd5;
    const size_t at = markerLine.find(MarkerSeparator);
    if (at != std::wstring::npos) {
        markedVersion = markerLine.substr(0, at);
        // Only the marked MD5 is lower-cased; the version and both expected MD5s are compared
        // exactly as given.
        markedMd5 = Lowered(markerLine.substr(at + std::wstring(MarkerSeparator).size()));
    }
    if (markedVersion != version) return true;
    return markedMd5 != md5 && markedMd5 != md5Extra;
}

std::string ExceptionReportBody(bool md5Ok, bool signatureOk, int downloaderId, int loadSource)
{
    const char* code = nullptr;
    if (!md5Ok && !signatureOk)
        code = "MD5_Hash_Check_Fail_Cfg";
    else if (!md5Ok)
        code = "MD5_Check_Fail_Cfg";
    else if (!signatureOk)
        code = "Hash_Check_Fail_Cfg";
    else
        return std::string();
    // The load source is appended straight to the code: id 7, MD5 failed alone, source 1 gives
    // "pid=7&type=2&exception_code=MD5_Check_Fail_Cfg1".
    return "pid=" + std::to_string(downloaderId) + "&type=2&exception_code=" + code + std::to_string(loadSource);
}

const wchar_t* ProductPageLabel(int languageIndex)
{
    // The count comes from the table, so the valid range follows its twenty entries.
    constexpr int count = static_cast<int>(sizeof ProductPageLabels / sizeof ProductPageLabels[0]);
    return languageIndex >= 0 && languageIndex < count ? ProductPageLabels[languageIndex] : nullptr;
}

bool IsWebUrl(const std::wstring& url)
{
    return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://");
}

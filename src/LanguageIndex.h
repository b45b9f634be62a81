// The interface language as a number, 0 to 19, and the two tables it selects from: the language
// file in the skin archive's "language\" folder and the licence control of License.xml. The
// tables stay in this order; the installer's language codes follow it as well.
#pragma once

using LanguageIndex = int;

constexpr LanguageIndex LanguageCount = 20;

struct LanguageTables {
    const wchar_t* fileNames[LanguageCount];
    // Directly after the file names. Note "license_nederlands" beside "language_nederland.xml".
    const wchar_t* licenseControls[LanguageCount];
};

inline constexpr LanguageTables LanguageTables = {
    {
        L"language_english.xml",   L"language_japanese.xml",   L"language_chinese.xml",     L"language_spanish.xml",
        L"language_german.xml",    L"language_french.xml",     L"language_russian.xml",     L"language_portuguese.xml",
        L"language_arabic.xml",    L"language_italiano.xml",   L"language_chinesetrad.xml", L"language_korean.xml",
        L"language_nederland.xml", L"language_indonesian.xml", L"language_turkish.xml",     L"language_hindi.xml",
        L"language_thai.xml",      L"language_malay.xml",      L"language_swedish.xml",     L"language_czech.xml",
    },
    {
        L"license_english",     L"license_japanese", L"license_chinese",    L"license_spanish",    L"license_german",
        L"license_french",      L"license_russian",  L"license_portuguese", L"license_arabic",     L"license_italiano",
        L"license_chinesetrad", L"license_korean",   L"license_nederlands", L"license_indonesian", L"license_turkish",
        L"license_hindi",       L"license_thai",     L"license_malay",      L"license_swedish",    L"license_czech",
    },
};

constexpr bool IsLanguageIndex(LanguageIndex index)
{
    return index >= 0 && index < LanguageCount;
}

// nullptr for an index outside 0-19: neither table is ever read past its end.
constexpr const wchar_t* LanguageFileName(LanguageIndex index)
{
    return IsLanguageIndex(index) ? LanguageTables.fileNames[index] : nullptr;
}

constexpr const wchar_t* LicenseControlName(LanguageIndex index)
{
    return IsLanguageIndex(index) ? LanguageTables.licenseControls[index] : nullptr;
}

// Arabic is the one language of the twenty that reads right to left.
constexpr LanguageIndex ArabicLanguage = 8;
constexpr bool ReadsRightToLeft(LanguageIndex index)
{
    return index == ArabicLanguage;
}

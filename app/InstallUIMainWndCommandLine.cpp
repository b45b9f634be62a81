// The product installer's silent command line and the hand-over of the chosen language to the
// installed product (its uninstall entry, or a per-product value for some downloaders).
#include <cstdio>
#include <string>

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

struct ProductLanguage {
    const wchar_t* installerCode;
    const wchar_t* nsisLanguage;
    const wchar_t* locale;  // "Lang" of downloaders 113 to 115
};

// By LanguageIndex; anything outside the table takes the English row.
constexpr ProductLanguage ProductLanguages[] = {
    {L"en", L"1033", L"en_US"}, {L"ja", L"1041", L"ja_JP"}, {L"zhcn", L"1028", L"zh_CN"},  {L"es", L"1034", L"es_ES"},
    {L"de", L"1031", L"de_DE"}, {L"fr", L"1036", L"fr_FR"}, {L"ru", L"1049", L"ru_RU"},    {L"pt", L"1046", L"pt_BR"},
    {L"ar", L"1025", L"en_US"}, {L"it", L"1040", L"en_US"}, {L"zhtw", L"32772", L"zh_TW"}, {L"ko", L"", L"en_US"},
    {L"nl", L"", L"en_US"},     {L"id", L"", L"en_US"},     {L"tr", L"", L"en_US"},        {L"hi", L"", L"en_US"},
    {L"th", L"", L"en_US"},     {L"my", L"", L"en_US"},     {L"se", L"", L"en_US"},        {L"cz", L"", L"en_US"},
};
constexpr ProductLanguage FallbackLanguage = {L"en", L"1033", L"en_US"};
constexpr int Japanese = 1;
constexpr int Chinese = 2;

// Installers of these downloaders know Japanese as "jp".
constexpr int JpDownloaders[] = {117, 118, 119, 120, 122, 123, 124, 125};

constexpr int BrisaldoDownloader = 104;
constexpr const wchar_t* BrisaldoKey = L"Software\\Brisaldo\\Tamberlune";
constexpr int VeskarodinFirstDownloader = 113;
constexpr int VeskarodinLastDownloader = 115;
constexpr const wchar_t* VeskarodinKey = L"Software\\Veskarodin\\Tolvex";

constexpr const wchar_t* Wow64UninstallKey = L"SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const wchar_t* UninstallKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const wchar_t* Wow64ProductKeyBase =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const wchar_t* ProductKeyBase = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The system reads the temporary folder into a buffer of this many characters.
constexpr size_t FolderChars = 260;

const ProductLanguage& LanguageOf(int languageIndex)
{
    constexpr int count = static_cast<int>(sizeof ProductLanguages / sizeof ProductLanguages[0]);
    return languageIndex >= 0 && languageIndex < count ? ProductLanguages[languageIndex] : FallbackLanguage;
}

platform::RegValue TextValue(const std::wstring& text)
{
    platform::RegValue value;
    value.type = platform::RegType::Sz;
    for (wchar_t c : text) {
        value.data.push_back(static_cast<uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    return value;
}

bool StoreUnderMachine(const std::wstring& key, const wchar_t* name, const std::wstring& text)
{
    return platform::registry().setValue(platform::RegRoot::LocalMachine, key, name, TextValue(text)) ==
           platform::err::Success;
}

// Inno Setup takes the quotes of an argument as plain delimiters, so a trailing backslash is
// harmless to it; one backslash before the quote is the form it is given, whatever the folder ends in.
std::wstring WithoutTrailingBackslashes(std::wstring folder)
{
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring InstallerLogFileName(const std::wstring& softwareName)
{
    const platform::LocalTime now = platform::clock().localTime();
    wchar_t stamp[32];
    std::swprintf(stamp, sizeof stamp / sizeof stamp[0], L"%.4d%.2d%.2d%.2d%.2d%.2d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return softwareName + L"_Setup_" + stamp + L".log";
}

}  // namespace

bool InstallUIMainWnd::UsesJpLanguageCode()
{
    if (descriptor == nullptr) return false;
    for (int id : JpDownloaders)
        if (descriptor->Downloader_id == id) return true;
    return false;
}

std::wstring InstallUIMainWnd::GetInstallerCommandLine()
{
    std::wstring folder;
    GetInstallPath(folder);
    folder = WithoutTrailingBackslashes(folder);
    if (!IsInnoSetupInstaller()) return L" /S /NORESTART /D=" + folder + L"\\";

    const std::wstring code =
        languageIndex == Japanese && UsesJpLanguageCode() ? L"jp" : LanguageOf(languageIndex).installerCode;
    std::wstring line = L" /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + L"\\\" /LANG=" + code;
    const std::wstring temp = platform::knownFolders().temp();
    if (!temp.empty() && temp.size() <= FolderChars)
        line += L" /LOG=\"" + temp + InstallerLogFileName(GetSoftwareName()) + L"\"";
    return line;
}

int InstallUIMainWnd::SetProductLanguage()
{
    const int id = descriptor != nullptr ? descriptor->Downloader_id : 0;
    const ProductLanguage& language = LanguageOf(languageIndex);
    if (id == BrisaldoDownloader || (id >= VeskarodinFirstDownloader && id <= VeskarodinLastDownloader)) {
        const bool brisaldo = id == BrisaldoDownloader;
        const std::wstring text = brisaldo ? (languageIndex == Chinese ? L"Chinese" : L"English") : language.locale;
        const std::wstring key = brisaldo ? BrisaldoKey : VeskarodinKey;
        if (platform::registry().setValue(platform::RegRoot::CurrentUser, key, brisaldo ? L"kCurrentLanguage" : L"Lang",
                                          TextValue(text)) == platform::err::Success)
            return 1;
        // Only a key that cannot be made counts as a failure here, not a refused store.
        return platform::registry().openKey(platform::RegRoot::CurrentUser, key, platform::RegAccess::Read) ==
                       platform::err::Success
                   ? 1
                   : 0;
    }

    // The key that opens only tells which view of the uninstall entries the installer used.
    std::wstring base;
    if (platform::registry().openKey(platform::RegRoot::LocalMachine, Wow64UninstallKey,
                                     platform::RegAccess::AllAccess) == platform::err::Success)
        base = Wow64ProductKeyBase;
    else if (platform::registry().openKey(platform::RegRoot::LocalMachine, UninstallKey,
                                          platform::RegAccess::AllAccess) == platform::err::Success)
        base = ProductKeyBase;
    else
        return 0;

    const std::wstring name = GetSoftwareName();
    if (IsInnoSetupInstaller())
        return StoreUnderMachine(base + L"{" + name + L"}_is1", L"Inno Setup: Language", language.installerCode) ? 1
                                                                                                                 : 0;
    return StoreUnderMachine(base + name, L"NSIS:Language", language.nsisLanguage) ? 1 : 0;
}

// Free-standing helpers shared by the whole setup: machine facts, registry strings, text
// conversions, URL and name tests, the installer's signature check, the .NET companion check
// and the product start. No state is kept between calls; every function may run on any thread.
#pragma once

#include <string>

#include "platform/registry.h"

class FuntionImpl {
public:
    // "cdn." or else "dl." anywhere in the text, case-sensitive.
    static bool IsCdnUrl(std::string url);
    static bool IsCdnUrlW(std::wstring url);

    // Conversions return growing strings, so no caller buffer can be overrun.
    // WideToAnsi: the ANSI code page; a null text gives "".
    static std::string WideToAnsi(const wchar_t* text);
    // MultiByteToWide: the given code page (0 = ANSI, 65001 = UTF-8); a null text gives L"".
    static std::wstring MultiByteToWide(const char* text, unsigned codePage);
    static std::string WideToUtf8(std::wstring text);

    static std::string GetOSName();
    static bool IsWindows11();
    static std::string GetLocaleName();  // "Language_Country" of the user's default UI language
    static bool IsWow64();

    // Strings of at most 260 bytes of stored data; "" on any failure.
    static std::wstring ReadRegString(platform::RegRoot root, std::wstring subkey, std::wstring valueName);
    // REG_SZ without terminator; true when written.
    static bool WriteRegString(platform::RegRoot root, std::wstring subkey, std::wstring valueName, std::wstring value);

    static std::string GetFileVersion(const wchar_t* path);  // "a.b.c.d", "" without version resource
    // Display-mode pixels over the logical monitor width; the outs get the mode's size.
    // Without a display mode: 1.0, the outs unchanged.
    static double GetDisplayScale(int* width, int* height);

    // `folder` ends with a backslash. Searches the subfolders only (depth-first, in listing order);
    // links and junctions are not followed. "" when nothing matches.
    static std::wstring FindFileInFolder(std::wstring folder, std::wstring fileName);
    static bool EndsWithExe(std::wstring text);  // ".exe", case-sensitive

    // Authenticode with the whole chain, signed by the brand's publisher.
    static bool VerifyEmbeddedSignature(const wchar_t* filePath);

    static std::wstring GetNetFrameworkVersion();
    static std::wstring ReadNeededNetVersion(std::wstring folder);
    // Up to four dotted numbers into parts[0..3]; further parts are ignored.
    static void SplitVersion(std::wstring version, int* parts);
    static bool WillShowRavelmoor(std::wstring folder);

    // The site tables of the analytics dimensions: "PPC" or "SEO", and the site's label.
    static std::string GetChannelType(int siteId);
    static std::string GetSiteName(int siteId, std::string downloadUrl);

    // `command` is the program path in double quotes. 0 started, -1 failed (logged and reported).
    static int StartTargetMainExe(std::wstring command);

    // The text of the label `key` on the page `page` of the language file of `languageIndex`
    // (0-19) in the skin archive, into `out` and returned; "" when the index, the file, the page
    // or the key is not there. The file is read anew on every call.
    static std::wstring GetLanguageText(std::wstring& out, const wchar_t* page, const wchar_t* key, int languageIndex);
};

/*
 * Implements the stateless setup helpers, which reach the machine through the platform layer's
 * registry, file system, system-information and trust services. OS, locale and file-version
 * questions read registry values or version records and turn numbers into fixed names.
 * WillShowRavelmoor chains ReadNeededNetVersion, GetNetFrameworkVersion and SplitVersion into one
 * part-by-part comparison. VerifyEmbeddedSignature pairs the trust verdict with the brand
 * profile's expected publisher before it logs a message. File-local routines do the bounded
 * registry string read, the recursive folder search, UTF-8 line reading and clamped number
 * parsing.
 */
#include "src/FuntionImpl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include <easylogging++.h>

#include "src/BrandProfile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/trust.h"

namespace {

// RegQueryValueExW is told 260 bytes: 130 UTF-16 units without a terminator still fit.
constexpr size_t RegStringCapacityBytes = 260;
// IsWindows11 compares the truncated build number against this value; it is a double so the wcstod
// result compares directly.
constexpr double Windows11FirstBuild = 22000.0;
// ReadNeededNetVersion cuts each line into pieces of this many characters and tests every piece on
// its own.
constexpr size_t NetVersionLineChars = 1024;
// SplitVersion stops after this many parts and WillShowRavelmoor compares this many, so both
// arrays must hold at least four ints.
constexpr int VersionParts = 4;

// IsWindows11 tries this key first and falls back to CurrentVersionKey only when this one cannot
// be opened.
const wchar_t* const CurrentVersionKeyWow = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion";
const wchar_t* const CurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// GetNetFrameworkVersion reads the Version value under this key.
const wchar_t* const NetFrameworkKey = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client";
// Appended directly to the folder given to ReadNeededNetVersion, so that folder is passed without
// a trailing backslash.
const wchar_t* const NetDataFileName = L"\\Ravelmoor.db";

// Compared with the version record's platformId in osNameFromVersionRecord to tell apart the two
// systems that share 4.0.
constexpr unsigned long VerPlatformWin32Windows = 1;
constexpr unsigned long VerPlatformWin32Nt = 2;
// A productType of this value marks a workstation. Any other value takes the server names in the
// 6.x branches and skips the x64 edition test at 5.2.
constexpr unsigned char VerNtWorkstation = 1;

// One row of the lookup GetLocaleName runs from a language id to its "Language_Country" text.
struct LocaleRow {
    unsigned short langId;
    const char* text;
};

// Searched front to back and the first matching id wins. An id missing from the table falls back
// to a hex form in GetLocaleName.
const LocaleRow LocaleTable[] = {
    {0x0000, "Neutral_Neutral"},
    {0x0400, "Default_Default"},
    {0x0401, "Arabic_Saudi Arabia"},
    {0x0402, "Bulgarian_Bulgaria"},
    {0x0403, "Catalan_Spain"},
    {0x0404, "Chinese_Taiwan"},
    {0x0405, "Czech_Czech Republic"},
    {0x0406, "Danish_Denmark"},
    {0x0407, "German_Germany"},
    {0x0408, "Greek_Greece"},
    {0x0409, "English_United States"},
    {0x040A, "Spanish_Spain (Traditional sort)"},
    {0x040B, "Finnish_Finland"},
    {0x040C, "French_France"},
    {0x040D, "Hebrew_Israel"},
    {0x040E, "Hungarian_Hungary"},
    {0x040F, "Icelandic_Iceland"},
    {0x0410, "Italian_Italy"},
    {0x0411, "Japanese_Japan"},
    {0x0412, "Korean_Korea"},
    {0x0413, "Dutch_Netherlands"},
    {0x0414, "Norwegian_Norway (Bokm?l)"},
    {0x0415, "Polish_Poland"},
    {0x0416, "Portuguese_Brazil"},
    {0x0418, "Romanian_Romania"},
    {0x0419, "Russian_Russia"},
    {0x041A, "Croatian_Croatia"},
    {0x041B, "Slovak_Slovakia"},
    {0x041C, "Albanian_Albania"},
    {0x041D, "Swedish_Sweden"},
    {0x041E, "Thai_Thailand"},
    {0x041F, "Turkish_Turkey"},
    {0x0420, "Urdu_Pakistan"},
    {0x0421, "Indonesian_Indonesia (Bahasa)"},
    {0x0422, "Ukrainian_Ukraine"},
    {0x0423, "Belarusian_Belarus"},
    {0x0424, "Slovenian_Slovenia"},
    {0x0425, "Estonian_Estonia"},
    {0x0426, "Latvian_Latvia"},
    {0x0427, "Lithuanian_Lithuania"},
    {0x0429, "Farsi_Iran"},
    {0x042A, "Vietnamese_Viet Nam"},
    {0x042B, "Armenian_Armenia"},
    {0x042C, "Azeri_Azerbaijan (Latin)"},
    {0x042D, "Basque_Spain"},
    {0x042F, "Macedonian (FYROM)_Macedonian (FYROM)"},
    {0x0436, "Afrikaans_South Africa"},
    {0x0437, "Georgian_Georgia"},
    {0x0438, "Faeroese_Faeroe Islands"},
    {0x0439, "Hindi_India"},
    {0x043E, "Malay_Malaysia"},
    {0x043F, "Kazakh_Kazakstan"},
    {0x0440, "Kyrgyz_Kyrgyzstan"},
    {0x0441, "Swahili_Kenya"},
    {0x0443, "Uzbek_Uzbekistan (Latin)"},
    {0x0444, "Tatar_Tatarstan"},
    {0x0445, "Bengali_India"},
    {0x0446, "Punjabi_India (Gurmukhi script)"},
    {0x0447, "Gujarati_India"},
    {0x0448, "Oriya_India"},
    {0x0449, "Tamil_India"},
    {0x044A, "Telugu_India (Telugu script)"},
    {0x044B, "Kannada_India (Kannada script)"},
    {0x044C, "Malayalam_India"},
    {0x044D, "Assamese_India"},
    {0x044E, "Marathi_India"},
    {0x044F, "Sanskrit_India"},
    {0x0450, "Mongolian (Cyrillic)_Mongolia"},
    {0x0456, "Galician_Spain"},
    {0x0457, "Konkani_India"},
    {0x045A, "Syriac_Syria"},
    {0x0465, "Divehi_Maldives"},
    {0x0801, "Arabic_Iraq"},
    {0x0804, "Chinese_PRC"},
    {0x0807, "German_Switzerland"},
    {0x0809, "English_United Kingdom"},
    {0x080A, "Spanish_Mexico"},
    {0x080C, "French_Belgium"},
    {0x0810, "Italian_Switzerland"},
    {0x0813, "Dutch_Belgium"},
    {0x0814, "Norwegian_Norway (Nynorsk)"},
    {0x0816, "Portuguese_Portugal"},
    {0x081A, "Serbian_Serbia (Latin)"},
    {0x081D, "Swedish_Finland"},
    {0x0820, "Urdu_India"},
    {0x0827, "Classic Lithuanian_Lithuania"},
    {0x082C, "Azeri_Azerbaijan (Cyrillic)"},
    {0x083E, "Malay_Brunei Darussalam"},
    {0x0843, "Uzbek_Uzbekistan (Cyrillic)"},
    {0x0C01, "Arabic_Egypt"},
    {0x0C04, "Chinese_Hong Kong SAR"},
    {0x0C07, "German_Austria"},
    {0x0C09, "English_Australia"},
    {0x0C0A, "Spanish_Spain (International sort)"},
    {0x0C0C, "French_Canada"},
    {0x0C1A, "Serbian_Serbia (Cyrillic)"},
    {0x1001, "Arabic_Libya"},
    {0x1004, "Chinese_Singapore"},
    {0x1007, "German_Luxembourg"},
    {0x1009, "English_Canada"},
    {0x100A, "Spanish_Guatemala"},
    {0x100C, "French_Switzerland"},
    {0x1401, "Arabic_Algeria"},
    {0x1404, "Chinese_Macao SAR"},
    {0x1407, "German_Liechtenstein"},
    {0x1409, "English_New Zealand"},
    {0x140A, "Spanish_Costa Rica"},
    {0x140C, "French_Luxembourg"},
    {0x1801, "Arabic_Morocco"},
    {0x1809, "English_Ireland"},
    {0x180A, "Spanish_Panama"},
    {0x180C, "French_Monaco"},
    {0x1C01, "Arabic_Tunisia"},
    {0x1C09, "English_South Africa"},
    {0x1C0A, "Spanish_Dominican Republic"},
    {0x2001, "Arabic_Oman"},
    {0x2009, "English_Jamaica"},
    {0x200A, "Spanish_Venezuela"},
    {0x2401, "Arabic_Yemen"},
    {0x2409, "English_Caribbean"},
    {0x240A, "Spanish_Colombia"},
    {0x2801, "Arabic_Syria"},
    {0x2809, "English_Belize"},
    {0x280A, "Spanish_Peru"},
    {0x2C01, "Arabic_Jordan"},
    {0x2C09, "English_Trinidad"},
    {0x2C0A, "Spanish_Argentina"},
    {0x3001, "Arabic_Lebanon"},
    {0x3009, "English_Zimbabwe"},
    {0x300A, "Spanish_Ecuador"},
    {0x3401, "Arabic_Kuwait"},
    {0x3409, "English_Philippines"},
    {0x340A, "Spanish_Chile"},
    {0x3801, "Arabic_U.A.E."},
    {0x380A, "Spanish_Uruguay"},
    {0x3C01, "Arabic_Bahrain"},
    {0x3C0A, "Spanish_Paraguay"},
    {0x4001, "Arabic_Qatar"},
    {0x400A, "Spanish_Bolivia"},
    {0x440A, "Spanish_El Salvador"},
    {0x480A, "Spanish_Honduras"},
    {0x4C0A, "Spanish_Nicaragua"},
    {0x500A, "Spanish_Puerto Rico"},
};

// A string value as the system reads it into a zeroed 260-unit buffer told 260 bytes.
bool queryString(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name, std::wstring* text)
{
    // The platform call gets RegStringCapacityBytes as its byte limit. Any result other than
    // Success returns false and leaves *text untouched.
    platform::RegValue value;
    if (platform::registry().queryValue(root, subkey, name, platform::RegAccess::Read, RegStringCapacityBytes,
                                        &value) != platform::err::Success) {
        return false;
    }
    *text = platform::fromUtf16le(value.data.data(), value.data.size());
    return true;
}

// The version-record rules used when the NT version numbers do not name the system.
std::string osNameFromVersionRecord()
{
    platform::OsVersionInfo info;
    // An unavailable version record gives "", and GetOSName passes that on as the OS name.
    if (!platform::systemInfo().osVersion(&info)) {
        return "";
    }
    const bool workstation = info.productType == VerNtWorkstation;
    // Only majors 4 to 6 are named. Any other major gives "Error", while an unknown minor inside a
    // known major gives "".
    switch (info.major) {
    case 4:
        // Two systems share 4.0, so the platform id picks between them. A 4.0 record with neither
        // id gives "".
        if (info.minor == 0) {
            if (info.platformId == VerPlatformWin32Nt) return "Windows NT 4.0";
            if (info.platformId == VerPlatformWin32Windows) return "Windows 95";
            return "";
        }
        if (info.minor == 10) return "Windows 98";
        if (info.minor == 90) return "Microsoft Windows Me";
        return "";
    case 5:
        if (info.minor == 0) return "Windows 2000";
        if (info.minor == 1) return "Windows XP";
        if (info.minor == 2) {
            // At 5.2 a workstation on an AMD64 processor is the x64 edition. Otherwise the
            // SmServerR2 metric picks the server name, where zero means the plain one.
            if (workstation && platform::systemInfo().processorArchitecture() == platform::ProcessorArchitectureAmd64) {
                return "Windows XP Professional x64 Edition";
            }
            if (platform::systemInfo().systemMetric(platform::SmServerR2) == 0) return "Windows Server 2003";
            return "Windows Server 2003 R2";
        }
        return "";
    case 6:
        // From 6.0 to 6.2 the productType alone chooses between the client and server name; for
        // example 6.1 on a workstation gives "Windows 7".
        if (info.minor == 0) return workstation ? "Windows Vista" : "Windows Server 2008";
        if (info.minor == 1) return workstation ? "Windows 7" : "Windows Server 2008 R2";
        if (info.minor == 2) return workstation ? "Windows 8" : "Windows Server 2012";
        return "";
    default: return "Error";
    }
}

// Checks each subfolder for fileName before descending into it, depth-first in listing order; the
// starting folder itself is never checked. With entries A then B, A\X\fileName is found before
// B\fileName because A's whole subtree is searched first. A listing failure returns "" for that
// branch only, and the caller's loop goes on with the next sibling.
std::wstring findInSubfolders(const std::wstring& folder, const std::wstring& fileName)
{
    std::vector<platform::DirEntry> entries;
    if (platform::fileSystem().listFolder(folder, &entries) != platform::err::Success) {
        return L"";
    }
    for (const platform::DirEntry& entry : entries) {
        // The dot entries would revisit the same folder or its parent. Plain files are skipped
        // because only folders are descended into.
        if (entry.name == L"." || entry.name == L".." || !entry.isDirectory) continue;
        // A link can lead out of the product's folder or round in a cycle.
        if (entry.isReparsePoint) continue;
        // Subfolder paths keep a trailing backslash because every level appends names directly,
        // the same rule the caller's folder follows.
        const std::wstring subfolder = folder + entry.name + L"\\";
        const std::wstring candidate = subfolder + fileName;
        if (platform::fileSystem().exists(candidate)) {
            return candidate;
        }
        std::wstring found = findInSubfolders(subfolder, fileName);
        if (!found.empty()) {
            return found;
        }
    }
    return L"";
}

// Builds only the log text for VerifyEmbeddedSignature; the boolean that method returns does not
// depend on it.
std::string signatureMessage(platform::HResult result, platform::Win32Error lastError, const std::string& path)
{
    using namespace platform::hr;
    const uint32_t error = static_cast<uint32_t>(lastError);
    switch (result) {
    case Ok: return "The file \"" + path + "\" is signed and the signature was verified.";
    case TrustNoSignature:
        // For TrustNoSignature, the last error separates an unsigned file (one of three trust
        // codes) from other failures that report the same result.
        if (error == static_cast<uint32_t>(TrustNoSignature) ||
            error == static_cast<uint32_t>(TrustSubjectFormUnknown) ||
            error == static_cast<uint32_t>(TrustProviderUnknown)) {
            return "The file \"" + path + "\" is not signed.";
        }
        return "An unknown error occurred trying to verify the signature of the \"" + path + "\" file.";
    case TrustExplicitDistrust: return "The signature is present, but specifically disallowed.";
    case TrustSubjectNotTrusted: return "The signature is present, but not trusted.";
    case CryptSecuritySettings:
        return "CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't explicitly "
               "trusted by the admin and admin policy has disabled user trust. No signature, publisher or timestamp "
               "errors.";
    // Any other result is printed in hex; for example, a result of 0x1234 gives "Error is:
    // 0x1234.".
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "Error is: 0x%x.", static_cast<unsigned>(result));
        return text;
    }
    }
}

bool containsText(const std::wstring& line, const wchar_t* text)
{
    return line.find(text) != std::wstring::npos;
}

// One line of the data file as a text-mode stream gives it: UTF-8 decoded, CR LF as LF,
// the end-of-line character kept. False at the end of the file.
bool readUtf8Line(FILE* file, std::wstring* line)
{
    std::string bytes;
    int c;
    // Bytes are read one at a time up to and including '\n', so a last line without one is still
    // returned whole.
    while ((c = std::fgetc(file)) != EOF) {
        bytes.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    // Only an end of file reached before any byte leaves bytes empty, and that is the end signal.
    if (bytes.empty()) return false;
    // Only a CR directly before the final LF is dropped; a lone CR anywhere else stays in the
    // line.
    if (bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n') {
        bytes.erase(bytes.size() - 2, 1);
    }
    *line = platform::multiByteToWide(bytes, platform::CodePageUtf8);
    return true;
}

// For example, "12" gives 12 and "12a" gives 12 because strtol stops at the first non-digit; "" or
// "x" gives 0.
int versionPartValue(const std::string& digits)
{
    // atoi without its overflow: a part too long for an int counts as the largest one.
    long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

bool FuntionImpl::IsCdnUrl(std::string url)
{
    return url.find("cdn.") != std::string::npos || url.find("dl.") != std::string::npos;
}

bool FuntionImpl::IsCdnUrlW(std::wstring url)
{
    return url.find(L"cdn.") != std::wstring::npos || url.find(L"dl.") != std::wstring::npos;
}

// A null input gives "" instead of reaching the converter.
std::string FuntionImpl::WideToAnsi(const wchar_t* text)
{
    if (text == nullptr) return "";
    return platform::wideToMultiByte(text, platform::CodePageAnsi);
}

std::wstring FuntionImpl::MultiByteToWide(const char* text, unsigned codePage)
{
    if (text == nullptr) return L"";
    return platform::multiByteToWide(text, codePage);
}

std::string FuntionImpl::WideToUtf8(std::wstring text)
{
    return platform::wideToMultiByte(text, platform::CodePageUtf8);
}

std::string FuntionImpl::GetOSName()
{
    // Checked first because Windows 11 also reports NT 10.0, which the test below would name
    // Windows 10.
    if (IsWindows11()) {
        return "Windows 11";
    }
    // The version record lies to programs without a compatibility manifest; ntdll does not.
    platform::NtVersion nt;
    // When ntdll's numbers are unavailable or name neither 6.3 nor 10.0, the version record
    // decides.
    if (platform::systemInfo().ntVersion(&nt)) {
        if (nt.major == 6 && nt.minor == 3) return "Windows 8.1";
        if (nt.major == 10 && nt.minor == 0) return "Windows 10";
    }
    return osNameFromVersionRecord();
}

bool FuntionImpl::IsWindows11()
{
    platform::Registry& registry = platform::registry();
    std::wstring key = CurrentVersionKeyWow;
    // The WOW6432Node path is tried first, and the plain key only when that fails. The values are
    // then read from whichever key opened.
    if (registry.openKey(platform::RegRoot::LocalMachine, key, platform::RegAccess::Read) != platform::err::Success) {
        key = CurrentVersionKey;
        if (registry.openKey(platform::RegRoot::LocalMachine, key, platform::RegAccess::Read) !=
            platform::err::Success) {
            return false;
        }
    }
    std::wstring build;
    // CurrentBuild is preferred; CurrentBuildNumber is read only when the first query fails, and
    // failing both gives false.
    if (!queryString(platform::RegRoot::LocalMachine, key, L"CurrentBuild", &build) &&
        !queryString(platform::RegRoot::LocalMachine, key, L"CurrentBuildNumber", &build)) {
        return false;
    }
    // wcstod reads the leading number and ignores any text after it, and an unparsable string
    // gives 0. For example, "22621" gives true and "19045" false.
    const double number = std::wcstod(build.c_str(), nullptr);
    return std::trunc(number) >= Windows11FirstBuild;
}

std::string FuntionImpl::GetLocaleName()
{
    // The user's default UI language id is the only input; the first table row with that id
    // supplies the text.
    const uint16_t langId = platform::systemInfo().userDefaultUILanguage();
    for (const LocaleRow& row : LocaleTable) {
        if (row.langId == langId) return row.text;
    }
    // An unlisted id is printed twice as four hex digits, so 0x1234 gives "0x1234_0x1234".
    char text[32];
    std::snprintf(text, sizeof text, "0x%.4x_0x%.4x", static_cast<unsigned>(langId), static_cast<unsigned>(langId));
    return text;
}

bool FuntionImpl::IsWow64()
{
    bool available = false;
    // available says whether the question could be asked at all; when it could not, the result is
    // false whatever isWow64 returned.
    const bool wow64 = platform::systemInfo().isWow64(&available);
    return available && wow64;
}

std::wstring FuntionImpl::ReadRegString(platform::RegRoot root, std::wstring subkey, std::wstring valueName)
{
    std::wstring text;
    // A missing value and a stored empty string both come back as "", so callers cannot tell them
    // apart.
    if (!queryString(root, subkey, valueName, &text)) {
        return L"";
    }
    return text;
}

bool FuntionImpl::WriteRegString(platform::RegRoot root, std::wstring subkey, std::wstring valueName,
                                 std::wstring value)
{
    platform::RegValue data;
    data.type = platform::RegType::Sz;
    data.data = platform::toUtf16le(value, false);
    // True only when setValue reports Success; any other error is folded into false.
    return platform::registry().setValue(root, subkey, valueName, data) == platform::err::Success;
}

std::string FuntionImpl::GetFileVersion(const wchar_t* path)
{
    if (path == nullptr) return "";
    platform::FileVersion version;
    if (!platform::systemInfo().fileVersion(path, &version)) {
        return "";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(version.mostSignificant >> 16),
                  static_cast<int>(version.mostSignificant & 0xFFFF), static_cast<int>(version.leastSignificant >> 16),
                  static_cast<int>(version.leastSignificant & 0xFFFF));
    return text;
}

double FuntionImpl::GetDisplayScale(int* width, int* height)
{
    platform::DisplayMode mode;
    // Without a display mode the caller keeps its own size, unscaled.
    if (!platform::systemInfo().displayMode(&mode) || mode.monitorWidth <= 0) {
        return 1.0;
    }
    // The outs are written only on success, and each may be null on its own.
    if (width != nullptr) *width = mode.modeWidth;
    if (height != nullptr) *height = mode.modeHeight;
    // For example, a 3840-pixel mode on a monitor 1920 logical pixels wide gives 2.0.
    return static_cast<double>(mode.modeWidth) / static_cast<double>(mode.monitorWidth);
}

std::wstring FuntionImpl::FindFileInFolder(std::wstring folder, std::wstring fileName)
{
    return findInSubfolders(folder, fileName);
}

bool FuntionImpl::EndsWithExe(std::wstring text)
{
    static const std::wstring exe = L".exe";
    // The size test comes first because text.size() - exe.size() would wrap around for shorter
    // text.
    return text.size() >= exe.size() && text.compare(text.size() - exe.size(), exe.size(), exe) == 0;
}

bool FuntionImpl::VerifyEmbeddedSignature(const wchar_t* filePath)
{
    // A null path becomes an empty string and is still passed to the trust check.
    const std::wstring path = filePath != nullptr ? filePath : L"";
    const platform::TrustVerdict verdict = platform::trust().verifyFile(path);
    platform::HResult result = verdict.result;
    const BrandProfile& brand = CurrentBrand();
    // A valid signature of someone else is no better than an untrusted one. Any CA will issue our
    // common name to another company, so the organisation has to match as well.
    if (result == platform::hr::Ok && (verdict.signerName != brand.expectedPublisher ||
                                       verdict.signerOrganization != brand.expectedPublisherOrganization)) {
        LOG(INFO) << " VerifyEmbeddedSignature publisher is \"CN=" << WideToUtf8(verdict.signerName)
                  << ", O=" << WideToUtf8(verdict.signerOrganization)
                  << "\", expected \"CN=" << WideToUtf8(brand.expectedPublisher)
                  << ", O=" << WideToUtf8(brand.expectedPublisherOrganization) << "\"";
        // Rewriting the result makes the log read as not trusted and makes the final comparison
        // fail, whatever the trust check said.
        result = platform::hr::TrustSubjectNotTrusted;
    }
    // The message only feeds the log line below.
    const std::string message = signatureMessage(result, verdict.lastError, WideToUtf8(path));
    LOG(INFO) << " VerifyEmbeddedSignature result is " << static_cast<long>(result) << ", " << message;
    // True only when the trust result was Ok and the signer also passed the publisher test above.
    return result == platform::hr::Ok;
}

std::wstring FuntionImpl::GetNetFrameworkVersion()
{
    std::wstring version;
    // A missing key or value gives "", which SplitVersion later reads as 0.0.0.0.
    if (!queryString(platform::RegRoot::LocalMachine, NetFrameworkKey, L"Version", &version)) {
        return L"";
    }
    return version;
}

std::wstring FuntionImpl::ReadNeededNetVersion(std::wstring folder)
{
    const std::wstring path = folder + NetDataFileName;
    platform::FileSystem& files = platform::fileSystem();
    // The existence test returns "" without an open attempt, and an open failure after it also
    // gives "".
    if (!files.exists(path)) {
        return L"";
    }
    // Binary mode hands raw bytes to readUtf8Line, which folds CR LF itself. UniqueFile closes the
    // stream on every return path.
    platform::UniqueFile file(files.openFile(path, "rb"));
    if (!file) {
        return L"";
    }
    bool inSettings = false;
    bool atStart = true;
    std::wstring fullLine;
    while (readUtf8Line(file.get(), &fullLine)) {
        // The UTF-8 byte order mark decodes to U+FEFF and can only stand at the very start, so
        // only the first line is checked.
        if (atStart && !fullLine.empty() && fullLine[0] == 0xFEFF) {
            fullLine.erase(0, 1);  // the UTF-8 byte order mark
        }
        atStart = false;
        // A longer line arrives in pieces, as a bounded line read gives it.
        for (size_t offset = 0; offset < fullLine.size(); offset += NetVersionLineChars) {
            const std::wstring line = fullLine.substr(offset, NetVersionLineChars);
            // Pieces shorter than three characters are skipped before any test, so they never
            // change the section state.
            if (line.size() < 3) continue;
            // The section tags are matched anywhere in a piece. Once in Settings the flag stays
            // set through later sections until a piece containing the Text tag ends the search
            // with "".
            if (containsText(line, L"[Settings]")) {
                inSettings = true;
            } else if (containsText(line, L"[Text]")) {
                return L"";
            } else if (inSettings) {
                // Searching from index 1 means a piece that starts with '=' has no key. The
                // compare succeeds only when the text before '=' is exactly NetFrameworkVersion,
                // so a longer key with that prefix is rejected.
                const size_t equals = line.find(L'=', 1);
                if (equals != std::wstring::npos && line.compare(0, equals, L"NetFrameworkVersion") == 0) {
                    // The value is everything after '=' in this piece, including any end-of-line
                    // character that readUtf8Line kept.
                    return line.substr(equals + 1);
                }
            }
        }
    }
    return L"";
}

void FuntionImpl::SplitVersion(std::wstring version, int* parts)
{
    // A null array does nothing. Otherwise parts must hold four ints, and parts the text does not
    // reach keep their old values.
    if (parts == nullptr) return;
    int stored = 0;
    std::string digits;
    for (wchar_t unit : version) {
        // Only the low byte of each UTF-16 unit is kept, which is exact for ASCII digits and dots.
        const char c = static_cast<char>(unit & 0xFF);
        if (c == '.') {
            parts[stored++] = versionPartValue(digits);
            digits.clear();
            // After the fourth dot the rest is dropped, so "1.2.3.4.5" stores 1, 2, 3 and 4.
            if (stored == VersionParts) return;
        } else {
            digits.push_back(c);
        }
    }
    // The text after the last dot, or the whole text when there is no dot, fills the next part.
    // "4.8" stores 4 and 8, and "" stores 0 in parts[0].
    parts[stored] = versionPartValue(digits);
}

bool FuntionImpl::WillShowRavelmoor(std::wstring folder)
{
    // With no needed version in the data file there is nothing to compare, so false is returned
    // before the registry is read.
    const std::wstring needed = ReadNeededNetVersion(folder);
    if (needed.empty()) {
        return false;
    }
    const std::wstring installed = GetNetFrameworkVersion();
    LOG(INFO) << " LocalNetFrame: " << WideToUtf8(installed) << ", NeedNetFrame: " << WideToUtf8(needed);
    // Zero-filled because SplitVersion leaves parts it does not reach untouched, so "4.8" compares
    // as 4.8.0.0.
    int installedParts[VersionParts] = {0, 0, 0, 0};
    int neededParts[VersionParts] = {0, 0, 0, 0};
    SplitVersion(installed, installedParts);
    SplitVersion(needed, neededParts);
    // Parts are compared left to right and the first difference decides. Installed 4.7.2 against
    // needed 4.8 gives 7 < 8 at the second part, so true; equal versions fall through to false.
    for (int i = 0; i < VersionParts; ++i) {
        if (installedParts[i] < neededParts[i]) return true;
        if (installedParts[i] > neededParts[i]) return false;
    }
    return false;
}

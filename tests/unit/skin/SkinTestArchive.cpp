/*
 * Shared helpers for the skin tests: fixed lists of language files, licence control names and text
 * keys, plus functions to open the linked skin archive, build a layout from it, read a raw entry,
 * assemble a ZIP in memory, test parent chains and widen ASCII. Build and ReadEntry each ask
 * SkinArchive afresh on every call, so neither keeps state between calls. Build passes an optional
 * PaintManager through to the builder, which fills it with the window settings the layout tests
 * read back. MakeZip writes only stored, uncompressed entries.
 */
#include "SkinTestArchive.h"

#include <zlib.h>

#include "uikit/DialogBuilder.h"
#include "uikit/ResourceRegistry.h"

namespace skin_test {

// One language file per language, in the same order as LicenseControls and the language combo's
// items.
const std::vector<std::wstring> LanguageFiles = {
    L"language_english.xml",   L"language_japanese.xml",   L"language_chinese.xml",     L"language_spanish.xml",
    L"language_german.xml",    L"language_french.xml",     L"language_russian.xml",     L"language_portuguese.xml",
    L"language_arabic.xml",    L"language_italiano.xml",   L"language_chinesetrad.xml", L"language_korean.xml",
    L"language_nederland.xml", L"language_indonesian.xml", L"language_turkish.xml",     L"language_hindi.xml",
    L"language_thai.xml",      L"language_malay.xml",      L"language_swedish.xml",     L"language_czech.xml",
};

const std::vector<std::wstring> LicenseControls = {
    L"license_english",     L"license_japanese", L"license_chinese",    L"license_spanish",    L"license_german",
    L"license_french",      L"license_russian",  L"license_portuguese", L"license_arabic",     L"license_italiano",
    L"license_chinesetrad", L"license_korean",   L"license_nederlands", L"license_indonesian", L"license_turkish",
    L"license_hindi",       L"license_thai",     L"license_malay",      L"license_swedish",    L"license_czech",
};

// Install-page text keys; the layout tests require exactly 19 of these 23 to name a control in the
// main window.
const std::vector<std::wstring> InstallPageKeys = {
    L"select_language_text", L"install_btn",  L"install_setting",  L"license_link",      L"browser_btn",
    L"space_need",           L"space_free",   L"install_label",    L"install_path_text", L"install_minbtn",
    L"install_closebtn",     L"finish_label", L"start_app",        L"agree_improvement", L"extra_text",
    L"text_fail_retry",      L"retry_btn",    L"text_fail_advice", L"anima_text_1",      L"anima_text_2",
    L"anima_text_3",         L"anima_text_4", L"anima_text_5",
};

// Text keys of the message pages, kept in one list for tests that walk them.
const std::vector<std::wstring> MessagePageKeys = {
    L"ClickShortcutToLaunchText",
    L"FinshDesText",
    L"FinshQueText",
    L"ReplaceDesText",
    L"ReplaceQueText",
    L"CancelDesText",
    L"CancelQueText",
    L"AppExistDesText",
    L"AppExistQueText",
    L"PathErrorDesText",
    L"PathErrorQueText",
    L"YesText",
    L"NoText",
    L"ReplaceText",
    L"CancelText",
    L"InstallRunTimeOutDesText",
    L"InstallRunTimeOutQueText",
    L"MD5FailDesText",
    L"MD5FailQueText",
    L"UrlFailDexText",
    L"UrlFailQueText",
    L"InternetFailDesText",
    L"InternetFailQueText",
    L"InternetTimeoutDesText",
    L"InternetTimeoutQueText",
    L"ConfirmText",
    L"NoEnoughSpaceDesText",
    L"OkButtonText",
};

std::shared_ptr<const uikit::Archive> SkinArchive()
{
    // Returns whatever the registry opens; Build and ReadEntry treat a null result as no archive.
    return uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138);
}

// error receives the builder's last error even when the build succeeds, and warnings is
// overwritten rather than appended to; either may be null, as may manager.
std::unique_ptr<uikit::Control> Build(const std::wstring& file, uikit::PaintManager* manager, std::wstring* error,
                                      std::vector<std::wstring>* warnings)
{
    std::shared_ptr<const uikit::Archive> archive = SkinArchive();
    if (!archive) {
        if (error) *error = L"no skin archive linked in";
        return nullptr;
    }
    uikit::DialogBuilder builder;
    std::unique_ptr<uikit::Control> root = builder.Create(file, archive.get(), nullptr, manager);
    if (error) *error = builder.GetLastError();
    if (warnings) *warnings = builder.GetWarnings();
    return root;
}

// A missing archive and an unreadable entry both give an empty string, the same result as an empty
// entry. Bytes are copied as they are, with no text decoding.
std::string ReadEntry(const std::wstring& path)
{
    std::shared_ptr<const uikit::Archive> archive = SkinArchive();
    std::vector<std::uint8_t> bytes;
    if (!archive || !archive->Read(path, bytes)) return std::string();
    return std::string(bytes.begin(), bytes.end());
}

namespace {
// Little-endian writers: Put32(0x12345678) emits 78 56 34 12, writing the low 16 bits first
// through Put16.
void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, unsigned long v)
{
    Put16(out, static_cast<unsigned>(v & 0xFFFF));
    Put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
}  // namespace

// Each entry's local header and data go into out, while its central-directory record is built
// separately in central. After the loop, central is appended and closed by the end record holding
// the entry count, the directory size and its offset. Counts and name lengths are written in 16
// bits and sizes in 32 bits.
std::vector<std::uint8_t> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const auto& [name, data] : entries) {
        const unsigned long crc =
            crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Offset of this entry's local header, which its central record must point back to.
        const unsigned long offset = static_cast<unsigned long>(out.size());
        Put32(out, 0x04034b50UL);
        Put16(out, 20);
        Put16(out, 0);     // flags
        Put16(out, 0);     // stored
        Put16(out, 0);     // time
        Put16(out, 0x21);  // date 1980-01-01
        Put32(out, crc);
        Put32(out, static_cast<unsigned long>(data.size()));
        // Stored entries have compressed and uncompressed sizes both equal to data.size().
        Put32(out, static_cast<unsigned long>(data.size()));
        Put16(out, static_cast<unsigned>(name.size()));
        Put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());

        Put32(central, 0x02014b50UL);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, static_cast<unsigned long>(data.size()));
        Put32(central, static_cast<unsigned long>(data.size()));
        Put16(central, static_cast<unsigned>(name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    // The central directory starts right after the last entry's data.
    const unsigned long centralOffset = static_cast<unsigned long>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054b50UL);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<unsigned long>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// The control itself is checked first, so IsInside(c, c) is true. A null control, or a null
// ancestor, gives false.
bool IsInside(const uikit::Control* control, const uikit::Control* ancestor)
{
    for (const uikit::Control* c = control; c != nullptr; c = c->GetParent()) {
        if (c == ancestor) return true;
    }
    return false;
}

// Each byte becomes one wide character unchanged, so "a/b.png" keeps its 7 characters; only ASCII
// input keeps its meaning.
std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace skin_test

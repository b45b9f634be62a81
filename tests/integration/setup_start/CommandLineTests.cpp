// The installer's silent command line as the installer reads it, and the language value handed to
// the installed product in the registry of the test's root.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SetupWorld.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "uikit/Edit.h"

namespace {

// The wall clock the installer's log name is stamped with.
class FixedLocalTime : public platform::Clock {
public:
    // real_ is declared before previous_, so platform::clock() is read before this object replaces
    // the clock service; the other order would make real_ refer to this object itself. The service
    // is restored on destruction, so an instance must outlive every call that stamps the log name.
    FixedLocalTime() : real_(platform::clock()), previous_(platform::Service<platform::Clock>::replace(this)) {}
    ~FixedLocalTime() override { platform::Service<platform::Clock>::replace(previous_); }
    uint64_t tickCount() override { return real_.tickCount(); }
    void sleep(unsigned long ms) override { real_.sleep(ms); }
    // Only the wall time is fixed; it becomes the 14-digit stamp in the expected log file name.
    // Ticks and sleeps still pass through to the real clock.
    platform::LocalTime localTime() override
    {
        platform::LocalTime t;
        t.year = 2024, t.month = 1, t.day = 2, t.hour = 3, t.minute = 4, t.second = 5;
        return t;
    }

private:
    platform::Clock& real_;
    platform::Clock* previous_;
};

// A window object without a native window, its descriptor from a reply.
class ProductWindow {
public:
    ProductWindow(int downloaderId, int language, const std::wstring& pathEdit = L"D:\\Apps")
    {
        // Called only so the shared test world exists before the window and its descriptor are
        // built.
        setuptest::SetupWorld::get();
        window_->descriptor = new CConfigure(141, 1033, 101);
        reply_ =
            "<Downloader><Software_name>Veskarodin Korvane</Software_name><Software_version>1.0.0.0"
            "</Software_version><Download_url>http://h/d/setup.exe</Download_url><Extra_download_url>"
            "http://h/e/setup.exe</Extra_download_url></Downloader>";
        // The reply is owned by reply_ and is handed over only while LoadFromXml runs. It is
        // cleared afterwards, so the descriptor keeps no pointer into this object's string.
        window_->descriptor->replyText = reply_.data();
        window_->descriptor->LoadFromXml();
        window_->descriptor->replyText = nullptr;
        window_->descriptor->Downloader_id = downloaderId;
        window_->languageIndex = language;
        window_->productFolderName = L"Veskarodin Korvane";
        // The edit is a member of this object, so the pointer given to the window refers to
        // storage held by the same ProductWindow.
        edit_.SetText(pathEdit);
        window_->install_file_path_edit = &edit_;
    }
    InstallUIMainWnd* operator->() { return window_.get(); }

private:
    std::unique_ptr<InstallUIMainWnd> window_ = std::make_unique<InstallUIMainWnd>();
    std::string reply_;
    uikit::Edit edit_;
};

// How an Inno Setup installer splits its command line: blanks separate, quotation marks only
// switch quoting on and off and are dropped, a backslash is an ordinary character.
std::vector<std::wstring> InstallerArguments(const std::wstring& line)
{
    std::vector<std::wstring> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == L' ') ++i;
        // Blanks at the end of the line produce no empty trailing argument.
        if (i == line.size()) break;
        std::wstring arg;
        bool quoted = false;
        // A blank ends the argument only while quoting is off. For example, /DIR="D:\A B\" yields
        // /DIR=D:\A B\: the blank inside the quotes is kept, and the backslash does not escape the
        // closing quote.
        for (; i < line.size() && (quoted || line[i] != L' '); ++i) {
            if (line[i] == L'"')
                quoted = !quoted;
            else
                arg += line[i];
        }
        args.push_back(arg);
    }
    return args;
}

TEST(InstallerCommandLine, NamesTheFolderLanguageAndLogAsOneArgumentEach)
{
    struct Case {
        const char* name;
        int downloaderId;
        int language;
        std::wstring edit;
        std::wstring dir;  // as the installer reads /DIR=
        const wchar_t* lang;
    };
    const Case cases[] = {
        {"english", 141, 0, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"en"},
        {"japanese, jp downloader", 117, 1, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"jp"},
        {"japanese, 121 keeps ja", 121, 1, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"ja"},
        {"jp downloader, another language", 125, 2, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"zhcn"},
        {"traditional chinese", 141, 10, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"zhtw"},
        {"czech, the last row", 141, 19, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"cz"},
        {"index past the table", 141, 25, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"en"},
        {"negative index", 141, -1, L"D:\\Apps", L"D:\\Apps\\Veskarodin Korvane\\", L"en"},
        {"folder ending in backslashes", 141, 0, L"D:\\Apps\\Veskarodin Korvane\\\\", L"D:\\Apps\\Veskarodin Korvane\\",
         L"en"},
        {"non-ASCII folder", 141, 6, L"D:\\Программы", L"D:\\Программы\\Veskarodin Korvane\\", L"ru"},
        {"forward slashes", 141, 0, L"D:/Apps/Veskarodin Korvane", L"D:\\Apps\\Veskarodin Korvane\\", L"en"},
    };
    FixedLocalTime clock;
    // The product name contains a blank, so the line can split into exactly one /LOG argument only
    // if the path is quoted.
    const std::wstring log = platform::knownFolders().temp() + L"Veskarodin Korvane_Setup_20240102030405.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductWindow window(c.downloaderId, c.language, c.edit);
        const std::wstring line = window->GetInstallerCommandLine();
        // The literal is exactly 35 characters, counting the leading blank and the quote that
        // opens the folder, so the whole prefix is compared.
        EXPECT_EQ(line.compare(0, 35, L" /VERYSILENT /SP- /NORESTART /DIR=\""), 0) << "begins with a blank";
        const std::vector<std::wstring> expected = {
            L"/VERYSILENT", L"/SP-", L"/NORESTART", L"/DIR=" + c.dir, L"/LANG=" + std::wstring(c.lang), L"/LOG=" + log};
        EXPECT_EQ(InstallerArguments(line), expected);
    }
}

// The edit already ends in the product folder name, and the expected /DIR shows that the name is
// not appended a second time. The log name still comes from the reply's software name, not from
// productFolderName.
TEST(InstallerCommandLine, TheDocumentedExampleReadsExactly)
{
    FixedLocalTime clock;
    ProductWindow window(141, 0, L"D:\\Apps\\Product");
    window->productFolderName = L"Product";
    EXPECT_EQ(window->GetInstallerCommandLine(),
              L" /VERYSILENT /SP- /NORESTART /DIR=\"D:\\Apps\\Product\\\" /LANG=en /LOG=\"" +
                  platform::knownFolders().temp() + L"Veskarodin Korvane_Setup_20240102030405.log\"");
}

std::wstring StoredText(platform::RegRoot root, const std::wstring& key, const wchar_t* name)
{
    platform::RegValue value;
    // Any failed query, including a missing key or value, yields the sentinel text, so an absence
    // can be compared like any other result.
    if (platform::registry().queryValue(root, key, name, platform::RegAccess::Read, 1024, &value) !=
        platform::err::Success)
        return L"<missing>";
    EXPECT_EQ(value.type, platform::RegType::Sz);
    EXPECT_EQ(value.data.size() % 2, 0u);
    std::wstring text;
    // The data is read as UTF-16 little-endian pairs, low byte first, so bytes 0x65 0x00 0x6E 0x00
    // give "en". An odd final byte is ignored by the i + 1 bound.
    for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
        EXPECT_NE(c, L'\0') << "stored without a terminator";
        text += c;
    }
    return text;
}

// The value holds an empty string and exists only so that the key path is created. An ASSERT
// failure here returns from MakeKey alone, and the test goes on.
void MakeKey(const std::wstring& key)
{
    platform::RegValue marker;
    marker.type = platform::RegType::Sz;
    ASSERT_EQ(platform::registry().setValue(platform::RegRoot::LocalMachine, key, L"made by the test", marker),
              platform::err::Success);
}

const std::wstring InnoKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Veskarodin Korvane}_is1";
const std::wstring WowInnoKey =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Veskarodin Korvane}_is1";

// One test: the uninstall views of the root are made as it goes (neither, the native one, then
// the 32-bit one on a 64-bit system).
TEST(ProductLanguage, GoesToTheUninstallViewThatExistsOrThePerProductValue)
{
    {
        ProductWindow window(141, 0);
        // No uninstall key exists yet, so the call is expected to report 0 and write nothing under
        // the Inno key.
        EXPECT_EQ(window->SetProductLanguage(), 0) << "no uninstall view opens";
        EXPECT_EQ(StoredText(platform::RegRoot::LocalMachine, InnoKey, L"Inno Setup: Language"), L"<missing>");
    }
    // Spelled in a different case from InnoKey; the later cases still expect it to count as the
    // same key, as registry key names are matched without regard to case.
    MakeKey(L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    struct Case {
        const char* name;
        int downloaderId;
        int language;
        platform::RegRoot root;
        std::wstring key;
        const wchar_t* value;
        const wchar_t* text;
    };
    const auto machine = platform::RegRoot::LocalMachine;
    const auto user = platform::RegRoot::CurrentUser;
    const std::wstring brisaldo = L"Software\\Brisaldo\\Tamberlune";
    const std::wstring tolvex = L"Software\\Veskarodin\\Tolvex";
    // Inno-style downloaders are expected to write the machine's uninstall key. Downloaders 104
    // and 113 to 115 write a per-user product value in their own spelling, for example zh_TW for
    // index 10 under 114 but English for index 10 under 104.
    const Case nativeView[] = {
        {"inno, english", 141, 0, machine, InnoKey, L"Inno Setup: Language", L"en"},
        {"inno, japanese of a jp downloader", 117, 1, machine, InnoKey, L"Inno Setup: Language", L"ja"},
        {"inno, past the table", 141, 25, machine, InnoKey, L"Inno Setup: Language", L"en"},
        {"104, chinese", 104, 2, user, brisaldo, L"kCurrentLanguage", L"Chinese"},
        {"104, traditional chinese", 104, 10, user, brisaldo, L"kCurrentLanguage", L"English"},
        {"114, arabic", 114, 8, user, tolvex, L"Lang", L"en_US"},
        {"114, traditional chinese", 114, 10, user, tolvex, L"Lang", L"zh_TW"},
        {"113, portuguese", 113, 7, user, tolvex, L"Lang", L"pt_BR"},
        {"115, negative", 115, -1, user, tolvex, L"Lang", L"en_US"},
    };
    for (const Case& c : nativeView) {
        SCOPED_TRACE(c.name);
        ProductWindow window(c.downloaderId, c.language);
        EXPECT_EQ(window->SetProductLanguage(), 1);
        EXPECT_EQ(StoredText(c.root, c.key, c.value), c.text);
    }
    // While only the native view exists, the 32-bit view's key must not appear.
    EXPECT_EQ(StoredText(machine, WowInnoKey, L"Inno Setup: Language"), L"<missing>");

    MakeKey(L"SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    ProductWindow window(141, 4);
    EXPECT_EQ(window->SetProductLanguage(), 1);
    EXPECT_EQ(StoredText(machine, WowInnoKey, L"Inno Setup: Language"), L"de");
    // The native key still holds the en written by the past-the-table case above.
    EXPECT_EQ(StoredText(machine, InnoKey, L"Inno Setup: Language"), L"en") << "the native view is left alone";
}

}  // namespace

// Registry strings, files and folders, the .NET companion check and the signature check, against
// the real registry and files of the build's platform, with OS facts injected where needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "src/BrandProfile.h"
#include "src/FuntionImpl.h"
#include "FuntionImplFakes.h"
#include "LogCapture.h"
#include "TestWorld.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/trust.h"
#include "TestPe.h"
#ifndef _WIN32
#include "TestCa.h"
#include "TestSigner.h"
#endif

using platform::RegRoot;
using platform::ScopedService;

namespace {

// --- Registry strings --------------------------------------------------------------------------

const wchar_t* const TestKey = L"Software\\KorvaneTests\\FuntionImpl";

// Writes go to the real registry under CurrentUser. Every value name passed through name() is
// deleted in TearDown; the key itself stays.
class FuntionImplRegistry : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::wstring& name : written_) platform::registry().deleteValue(RegRoot::CurrentUser, TestKey, name);
    }
    // Every value a test writes must go through here, or it survives the run.
    std::wstring name(const std::wstring& n)
    {
        written_.push_back(n);
        return n;
    }
    std::vector<std::wstring> written_;
};

// ReadRegString reads with room for 260 bytes, and WriteRegString stores no terminator. So 130
// UTF-16 units (260 bytes) read back whole, while 131 read as empty. The limit counts units, not
// characters: 65 emoji make 130 units and fit, 66 make 132 and do not.
TEST_F(FuntionImplRegistry, ReadsBackWhatFitsInTwoHundredSixtyBytes)
{
    const std::wstring smiley = L"\U0001F600";  // two UTF-16 units on every OS
    struct Row {
        const char* what;
        std::wstring text;
        bool whole;
    };
    const Row rows[] = {
        {"129 units", std::wstring(129, L'a'), true},
        {"130 units (260 bytes, no terminator)", std::wstring(130, L'b'), true},
        {"131 units", std::wstring(131, L'c'), false},
        {"65 pairs = 130 units",
         [&] {
             std::wstring t;
             for (int i = 0; i < 65; ++i) t += smiley;
             return t;
         }(),
         true},
        {"66 pairs = 132 units",
         [&] {
             std::wstring t;
             for (int i = 0; i < 66; ++i) t += smiley;
             return t;
         }(),
         false},
        {"empty", L"", true},
    };
    int i = 0;
    for (const Row& row : rows) {
        // Each row gets its own value name (Size0, Size1, ...), so rows do not overwrite one
        // another and TearDown removes them all.
        const std::wstring value = name(L"Size" + std::to_wstring(i++));
        ASSERT_TRUE(FuntionImpl::WriteRegString(RegRoot::CurrentUser, TestKey, value, row.text)) << row.what;
        platform::RegValue stored;
        // Reading with a 4096-byte capacity checks the stored bytes in full, even for rows that
        // ReadRegString refuses.
        ASSERT_EQ(platform::registry().queryValue(RegRoot::CurrentUser, TestKey, value, platform::RegAccess::Read, 4096,
                                                  &stored),
                  platform::err::Success);
        EXPECT_EQ(stored.type, platform::RegType::Sz);
        EXPECT_EQ(stored.data, platform::toUtf16le(row.text, false)) << row.what << ": no terminator is written";
        // A value too large for the read must give an empty string, never a truncated prefix.
        EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, TestKey, value), row.whole ? row.text : L"")
            << row.what;
    }
}

// With a terminator, 129 units plus the null make 258 bytes and still read. 130 units plus the
// null make 262 bytes and read as empty.
TEST_F(FuntionImplRegistry, TerminatedValueOfOneHundredTwentyNineUnitsIsTheLargestThatReads)
{
    const std::wstring fits = name(L"Terminated129"), tooLong = name(L"Terminated130");
    platform::RegValue value;
    value.type = platform::RegType::Sz;
    // Written straight through the registry service, since WriteRegString stores no terminator.
    value.data = platform::toUtf16le(std::wstring(129, L'x'), true);
    ASSERT_EQ(platform::registry().setValue(RegRoot::CurrentUser, TestKey, fits, value), platform::err::Success);
    value.data = platform::toUtf16le(std::wstring(130, L'x'), true);
    ASSERT_EQ(platform::registry().setValue(RegRoot::CurrentUser, TestKey, tooLong, value), platform::err::Success);
    EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, TestKey, fits), std::wstring(129, L'x'));
    EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, TestKey, tooLong), L"");
}

TEST_F(FuntionImplRegistry, MissingKeyOrValueReadsEmpty)
{
    // Here the key itself does not exist; the next read finds the key but not the value.
    EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, L"Software\\KorvaneTests\\NoSuchKey", L"x"), L"");
    ASSERT_TRUE(FuntionImpl::WriteRegString(RegRoot::CurrentUser, TestKey, name(L"Present"), L"1"));
    EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, TestKey, L"Absent"), L"");
    // Key names compare without case.
    EXPECT_EQ(FuntionImpl::ReadRegString(RegRoot::CurrentUser, L"SOFTWARE\\korvanetests\\FUNTIONIMPL", L"Present"),
              L"1");
}

// --- Finding the installed program -----------------------------------------------------------------

class FuntionImplFindFile : public ::testing::Test {
protected:
    // A scratch folder whose path() ends in a backslash, as the joins below show. hostPath gives
    // the form std::filesystem and the PE writer take.
    fitest::ScratchFolder dir;
};

TEST_F(FuntionImplFindFile, FirstMatchDepthFirstInListingOrder)
{
    // Two copies of app.exe sit at different depths, a/deep and b. Depth-first and breadth-first
    // searches could pick different copies.
    ASSERT_TRUE(dir.writeFile(L"a\\deep\\app.exe", "1"));
    ASSERT_TRUE(dir.writeFile(L"b\\app.exe", "2"));
    ASSERT_TRUE(dir.writeFile(L"c\\other.exe", "3"));
    // Depth-first: whichever of a and b the search lists first decides, never a breadth-first pick.
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::fileSystem().listFolder(dir.path(), &entries), platform::err::Success);
    std::wstring expected;
    for (const platform::DirEntry& e : entries) {
        if (e.name == L"a") {
            expected = dir.path() + L"a\\deep\\app.exe";
            break;
        }
        if (e.name == L"b") {
            expected = dir.path() + L"b\\app.exe";
            break;
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path(), L"app.exe"), expected);
    // A name that exists in only one subfolder is found whatever the listing order.
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path(), L"other.exe"), dir.path() + L"c\\other.exe");
}

// A match lying directly in the given folder is ignored; only files inside subfolders count. An
// empty subfolder also gives nothing.
TEST_F(FuntionImplFindFile, OnlySubfoldersAreSearched)
{
    ASSERT_TRUE(dir.writeFile(L"app.exe", "top"));
    ASSERT_TRUE(dir.makeFolder(L"sub"));
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path(), L"app.exe"), L"");
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path(), L"missing.exe"), L"");
}

TEST_F(FuntionImplFindFile, FolderThatCannotBeListedGivesEmpty)
{
    // A folder that does not exist gives an empty path rather than an error.
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path() + L"no such folder\\", L"app.exe"), L"");
}

TEST_F(FuntionImplFindFile, LinkedFolderIsNotFollowed)
{
    fitest::ScratchFolder elsewhere;
    ASSERT_TRUE(elsewhere.writeFile(L"bin\\app.exe", "x"));
    std::error_code error;
    // The link points at elsewhere/bin, which holds app.exe. Following it would give a non-empty
    // result.
    std::filesystem::create_directory_symlink(elsewhere.hostPath(L"bin"), dir.hostPath(L"link"), error);
    // The system may refuse to create folder links, so the test skips instead of failing.
    if (error) GTEST_SKIP() << "this system does not let the test make a folder link: " << error.message();
    EXPECT_EQ(FuntionImpl::FindFileInFolder(dir.path(), L"app.exe"), L"");
}

// --- .NET companion check ----------------------------------------------------------------------------

const wchar_t* const NetKey = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client";

// Installs a FakeRegistry for the fixture's life, so the installed .NET version is whatever
// installed() plants. The data file goes into a real scratch folder.
class FuntionImplNetCheck : public ::testing::Test {
protected:
    // useRegistry_ is declared last, so it is built after registry_ exists and destroyed before
    // it.
    FuntionImplNetCheck() : useRegistry_(registry_) {}
    // A null version leaves the Client key absent, as on a machine without that .NET.
    void installed(const wchar_t* version)
    {
        if (version != nullptr) registry_.setString(RegRoot::LocalMachine, NetKey, L"Version", version);
    }
    // The install folder as the product start passes it: no backslash at the end.
    std::wstring folder() const { return dir_.path().substr(0, dir_.path().size() - 1); }
    // Writes the data file Ravelmoor.db at the top of the install folder. Each call replaces the
    // text a row expects to read.
    void dataFile(const std::string& text) { ASSERT_TRUE(dir_.writeFile(L"Ravelmoor.db", text)); }

    fitest::FakeRegistry registry_;
    fitest::ScratchFolder dir_;

private:
    ScopedService<platform::Registry> useRegistry_;
};

TEST_F(FuntionImplNetCheck, CompanionShownOnlyWhenInstalledIsLower)
{
    struct Row {
        const char* needed;
        const wchar_t* installed;
        bool show;
    };
    const Row rows[] = {
        {"4.7.2", L"4.8.04084", false},    {"4.8", L"4.7.03062", true}, {"4.8", nullptr, true}, {"4.8", L"4.8", false},
        {"4.8", L"4.8.0.0", false},        {"4.8.1", L"4.8", true},     {"4.10", L"4.9", true},  // numbers, not text
        {"4.8.1.2.9", L"4.8.1.2", false},  // a fifth part is ignored
        {"4.8.1.3.0", L"4.8.1.2.9", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.needed);
        fitest::FakeRegistry fresh;
        // Assigning a fresh fake clears the previous row's Version. It keeps the same object the
        // scoped service points at, which replacing the object would not.
        registry_ = fresh;
        installed(row.installed);
        // The value is followed by \r\n; the DataFileRules rows show the read keeps this as "\n".
        // Other=1 after it checks that reading stops at the matching line.
        dataFile(std::string("[Settings]\r\nNetFrameworkVersion=") + row.needed + "\r\nOther=1\r\n");
        EXPECT_EQ(FuntionImpl::WillShowRavelmoor(folder()), row.show);
    }
}

TEST_F(FuntionImplNetCheck, DataFileRules)
{
    struct Row {
        const char* what;
        std::string text;
        const wchar_t* needed;
    };
    // The rows show the rules. [Settings] must come before any [Text] line, and a [Text] line ends
    // the reading. The key must match exactly, case included, with "=" right after it, so
    // "NetFrameworkVersionX" does not match. The value is the rest of the line including its end,
    // with "\r\n" read as "\n". A UTF-8 byte order mark is skipped, and lines too short to hold a
    // pair are passed over.
    const Row rows[] = {
        {"value keeps its line end", "[Settings]\r\nNetFrameworkVersion=4.7.2\r\n", L"4.7.2\n"},
        {"last line without end", "[Settings]\nNetFrameworkVersion=4.8", L"4.8"},
        {"byte order mark", "\xEF\xBB\xBF[Settings]\nNetFrameworkVersion=4.8\n", L"4.8\n"},
        {"[Text] before [Settings]", "[Text]\nA=b\n[Settings]\nNetFrameworkVersion=4.8\n", L""},
        {"[Text] ends the reading", "[Settings]\n[Text]\nNetFrameworkVersion=4.8\n", L""},
        {"key outside [Settings]", "NetFrameworkVersion=4.8\n[Settings]\n", L""},
        {"blanks around =", "[Settings]\nNetFrameworkVersion = 4.8\n", L""},
        {"key in other case", "[Settings]\nnetframeworkversion=4.8\n", L""},
        {"other keys first", "[Settings]\nA=1\nNetFrameworkVersionX=9\nNetFrameworkVersion=4.6.1\n", L"4.6.1\n"},
        {"short lines skipped", "[Settings]\n\n=\nNetFrameworkVersion=4.8\n", L"4.8\n"},
    };
    for (const Row& row : rows) {
        // Every row rewrites the same file before reading it.
        dataFile(row.text);
        EXPECT_EQ(FuntionImpl::ReadNeededNetVersion(folder()), row.needed) << row.what;
    }
}

TEST_F(FuntionImplNetCheck, NoDataFileNoCompanion)
{
    installed(L"4.0");
    // With no data file the need is empty, and no companion is shown even beside an old .NET.
    EXPECT_EQ(FuntionImpl::ReadNeededNetVersion(folder()), L"");
    EXPECT_FALSE(FuntionImpl::WillShowRavelmoor(folder()));
    // The need is unreadable here because [Text] comes first, so 9.9 never counts.
    dataFile("[Text]\n[Settings]\nNetFrameworkVersion=9.9\n");
    EXPECT_FALSE(FuntionImpl::WillShowRavelmoor(folder()));
}

TEST_F(FuntionImplNetCheck, InstalledVersionComesFromTheClientKey)
{
    // Reads Version under NetKey in HKLM; empty while the key is absent.
    EXPECT_EQ(FuntionImpl::GetNetFrameworkVersion(), L"");
    installed(L"4.8.09032");
    EXPECT_EQ(FuntionImpl::GetNetFrameworkVersion(), L"4.8.09032");
}

TEST(FuntionImplSplitVersion, AtMostFourPartsAtoiStyle)
{
    struct Row {
        const wchar_t* text;
        int parts[5];
    };
    // SplitVersion fills at most four slots, atoi style. Each part is its digits up to the first
    // non-digit, and 0 when there are none: "10.x.3" gives 10, 0, 3, and "" gives one 0. It stops
    // at the line end, so "4.8\n" leaves the third slot untouched. "04084" becomes 4084.
    const Row rows[] = {
        {L"4.7.2", {4, 7, 2, -1, -1}},    {L"4.8.04084", {4, 8, 4084, -1, -1}},
        {L"1.2.3.4.5", {1, 2, 3, 4, -1}},  // nothing past the fourth entry is written
        {L"4.8\n", {4, 8, -1, -1, -1}},   {L"10.x.3", {10, 0, 3, -1, -1}},
        {L"", {0, -1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        // Prefilled with -1 so untouched slots can be told apart from slots set to 0.
        int parts[5] = {-1, -1, -1, -1, -1};
        FuntionImpl::SplitVersion(row.text, parts);
        EXPECT_EQ(std::vector<int>(parts, parts + 5), std::vector<int>(row.parts, row.parts + 5))
            << FuntionImpl::WideToUtf8(row.text);
    }
}

// --- FuntionImplSignature check -----------------------------------------------------------------------------

class FuntionImplSignature : public ::testing::Test {
protected:
    // trust_ is declared before useTrust_, so the fake exists before the service is installed and
    // outlives it.
    FuntionImplSignature() : useTrust_(trust_) {}
    fitest::FakeTrust trust_;

private:
    ScopedService<platform::Trust> useTrust_;
};

TEST_F(FuntionImplSignature, EveryVerdictHasItsMessageAndSignedResultInTheLog)
{
    using namespace platform::hr;
    const std::wstring path = L"C:\\Users\\me\\Desktop\\setup.exe";
    // The same path in narrow form, as it appears in the log.
    const std::string p = "C:\\Users\\me\\Desktop\\setup.exe";
    struct Row {
        platform::HResult result;
        platform::Win32Error lastError;
        std::string line;
        bool ok;
    };
    // The log line starts with the verdict's result as a signed decimal. For the no-signature
    // result, lastError picks the text: the three trust errors listed give "not signed", and any
    // other value (5 here) gives the unknown-error text. Results with no text of their own print
    // "Error is:" and the code in lower-case hex. Only Ok returns true.
    const Row rows[] = {
        {Ok, 0, "0, The file \"" + p + "\" is signed and the signature was verified.", true},
        {TrustNoSignature, static_cast<uint32_t>(TrustNoSignature),
         "-2146762496, The file \"" + p + "\" is not signed.", false},
        {TrustNoSignature, static_cast<uint32_t>(TrustSubjectFormUnknown),
         "-2146762496, The file \"" + p + "\" is not signed.", false},
        {TrustNoSignature, static_cast<uint32_t>(TrustProviderUnknown),
         "-2146762496, The file \"" + p + "\" is not signed.", false},
        {TrustNoSignature, 5,
         "-2146762496, An unknown error occurred trying to verify the signature of the \"" + p + "\" file.", false},
        {TrustExplicitDistrust, 0, "-2146762479, The signature is present, but specifically disallowed.", false},
        {TrustSubjectNotTrusted, 0, "-2146762748, The signature is present, but not trusted.", false},
        {CryptSecuritySettings, 0,
         "-2146885594, CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't "
         "explicitly trusted by the admin and admin policy has disabled user trust. No signature, publisher or "
         "timestamp errors.",
         false},
        {TrustBadDigest, 0, "-2146869232, Error is: 0x80096010.", false},
        {CertUntrustedRoot, 0, "-2146762487, Error is: 0x800b0109.", false},
    };
    for (const Row& row : rows) {
        trust_.verdict.result = row.result;
        trust_.verdict.lastError = row.lastError;
        // The signer fields match the brand, so only result and lastError vary. A name mismatch
        // would add a publisher line to the log.
        trust_.verdict.signerName = CurrentBrand().expectedPublisher;
        trust_.verdict.signerOrganization = CurrentBrand().expectedPublisherOrganization;
        // Each row opens its own capture, so its text holds just that row's lines.
        fitest::LogCapture log(fitest::logFile());
        EXPECT_EQ(FuntionImpl::VerifyEmbeddedSignature(path.c_str()), row.ok) << row.line;
        EXPECT_EQ(trust_.lastPath, path);
        // Exactly one line, with a leading space and a trailing newline.
        EXPECT_EQ(log.text(), " VerifyEmbeddedSignature result is " + row.line + "\n");
    }
}

// A valid signature counts only when both the common name and the organisation are the brand's.
TEST_F(FuntionImplSignature, ValidSignatureMustNameThePublishersCommonNameAndOrganization)
{
    const std::wstring cn = CurrentBrand().expectedPublisher;
    const std::wstring o = CurrentBrand().expectedPublisherOrganization;
    // The expected-publisher tail, shared by every refused row.
    const std::string expected =
        "expected \"CN=" + FuntionImpl::WideToUtf8(cn) + ", O=" + FuntionImpl::WideToUtf8(o) + "\"\n";
    const std::string refused =
        " VerifyEmbeddedSignature result is -2146762748, The signature is present, but not trusted.\n";
    struct Row {
        std::wstring cn, o;
        std::string log;
    };
    // When the result is Ok but either field differs, the check logs the publisher found and the
    // one expected. It then logs the subject-not-trusted result and returns false. A matching
    // common name with an empty or different organisation is refused, and so is a matching
    // organisation with another common name.
    const Row rows[] = {
        {cn, o,
         " VerifyEmbeddedSignature result is 0, The file \"C:\\setup.exe\" is signed and the signature was "
         "verified.\n"},
        {cn, L"Other Corp",
         " VerifyEmbeddedSignature publisher is \"CN=" + FuntionImpl::WideToUtf8(cn) + ", O=Other Corp\", " + expected +
             refused},
        {L"Veskarodin Software", o,
         " VerifyEmbeddedSignature publisher is \"CN=Veskarodin Software, O=" + FuntionImpl::WideToUtf8(o) + "\", " +
             expected + refused},
        {cn, L"",
         " VerifyEmbeddedSignature publisher is \"CN=" + FuntionImpl::WideToUtf8(cn) + ", O=\", " + expected + refused},
        {L"Someone Else Ltd.", L"Someone Else Ltd.",
         " VerifyEmbeddedSignature publisher is \"CN=Someone Else Ltd., O=Someone Else Ltd.\", " + expected + refused},
    };
    for (const Row& row : rows) {
        trust_.verdict.result = platform::hr::Ok;
        trust_.verdict.lastError = 0;
        trust_.verdict.signerName = row.cn;
        trust_.verdict.signerOrganization = row.o;
        fitest::LogCapture log(fitest::logFile());
        // Only the first row, where both fields match, may return true.
        EXPECT_EQ(FuntionImpl::VerifyEmbeddedSignature(L"C:\\setup.exe"), row.log == rows[0].log) << row.log;
        EXPECT_EQ(log.text(), row.log);
    }
}

// --- Real files: a version resource and real signatures -------------------------------------------------

TEST(FuntionImplRealFiles, FileVersionOfAProgramWithAVersionResource)
{
    fitest::ScratchFolder dir;
    testsupport::TestPeOptions options;
    options.withVersion = true;
    // The fourth word, 65535, checks that the top of the 16-bit range prints unsigned.
    options.fileVersion[0] = 2, options.fileVersion[1] = 7, options.fileVersion[2] = 2, options.fileVersion[3] = 65535;
    ASSERT_TRUE(testsupport::TestPe::write(dir.hostPath(L"versioned.exe"), options));
    // Written without a version resource, so GetFileVersion must return empty, as it does for the
    // missing file below.
    ASSERT_TRUE(testsupport::TestPe::write(dir.hostPath(L"plain.exe")));
    EXPECT_EQ(FuntionImpl::GetFileVersion((dir.path() + L"versioned.exe").c_str()), "2.7.2.65535");
    EXPECT_EQ(FuntionImpl::GetFileVersion((dir.path() + L"plain.exe").c_str()), "");
    EXPECT_EQ(FuntionImpl::GetFileVersion((dir.path() + L"missing.exe").c_str()), "");
}

// An impostor carries the publisher's common name in a certificate of another organisation.
enum class Signed { ByPublisher, ByAnotherPublisher, ByImpostor, Not };

// Programs signed by a test CA that the trust store knows. The Linux build signs at test time;
// the Windows build's tests take the files signed on the build host, beside the test binary.
class FuntionImplRealSignature : public ::testing::Test {
protected:
    // Copies the program of that kind into the scratch folder; its Windows path, or "" with a reason.
    std::wstring program(Signed kind, std::string* whyNot)
    {
        // The kind picks the file's name in the scratch folder.
        const std::wstring name = kind == Signed::ByPublisher          ? L"signed.exe"
                                  : kind == Signed::ByAnotherPublisher ? L"other.exe"
                                  : kind == Signed::ByImpostor         ? L"impostor.exe"
                                                                       : L"unsigned.exe";
#ifdef _WIN32
        // The signed fixtures sit beside the test binary, one folder per signer. The unsigned
        // program is taken from the publisher's folder.
        const std::wstring self = platform::knownFolders().modulePath();
        const std::wstring beside = self.substr(0, self.rfind(L'\\') + 1);
        const std::wstring fixtures = beside + (kind == Signed::ByAnotherPublisher ? L"fi-signed-other\\"
                                                : kind == Signed::ByImpostor       ? L"fi-signed-impostor\\"
                                                                                   : L"fi-signed\\");
        const std::wstring source = fixtures + (kind == Signed::Not ? L"unsigned.exe" : L"signed.exe");
        // Missing fixtures make the caller skip, not fail.
        if (!platform::fileSystem().exists(source)) {
            *whyNot = "the signed fixtures were not built (openssl and osslsigncode on the build host)";
            return L"";
        }
        std::string root;
        // The fixture CA root, when ca.pem can be read, is added to the trust store before any
        // check; without it the store is left as it is.
        if (readText(fixtures + L"ca\\ca.pem", &root)) platform::trust().addTrustedRoot(root);
        std::error_code error;
        std::filesystem::copy_file(std::filesystem::path(source), dir_.hostPath(name), error);
        if (error) {
            *whyNot = error.message();
            return L"";
        }
#else
        if (!testsupport::TestSigner::available()) {
            *whyNot = "osslsigncode is not installed";
            return L"";
        }
        // Static locals: the CA is made, and its root added, once per test process, and every test
        // of this fixture shares them.
        static const testsupport::TestCa ca("Korvane FuntionImpl Test CA");
        static const bool trusted = platform::trust().addTrustedRoot(ca.rootPem());
        if (!ca.valid() || !trusted) {
            *whyNot = "no test CA";
            return L"";
        }
        // The unsigned program is written first. For Signed::Not it is renamed into place;
        // otherwise the signer reads it and writes the signed copy under the kind's name.
        const std::string unsignedFile = dir_.hostPath(L"input.exe");
        if (!testsupport::TestPe::write(unsignedFile)) {
            *whyNot = "cannot write a test program";
            return L"";
        }
        if (kind == Signed::Not) {
            std::error_code error;
            std::filesystem::rename(unsignedFile, dir_.hostPath(name), error);
            if (error) {
                *whyNot = error.message();
                return L"";
            }
        } else {
            // The other publisher uses its own name as both common name and organisation. The
            // impostor keeps the brand's common name with organisation "Other Corp", the form the
            // impostor test expects in the log.
            const std::string publisher = kind == Signed::ByAnotherPublisher
                                              ? std::string("Korvane Other Publisher")
                                              : FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisher);
            testsupport::TestCertificateOptions subject;
            subject.organization = kind == Signed::ByImpostor ? std::string("Other Corp")
                                   : kind == Signed::ByAnotherPublisher
                                       ? publisher
                                       : FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisherOrganization);
            std::string log;
            if (!testsupport::TestSigner::sign(unsignedFile, dir_.hostPath(name),
                                               ca.issueCodeSigning(publisher, subject), {}, &log)) {
                *whyNot = "signing failed: " + log;
                return L"";
            }
        }
#endif
        // The path() form is returned, so the code under test gets the same Windows-style path as
        // everywhere else.
        return dir_.path() + name;
    }

    fitest::ScratchFolder dir_;

private:
    // Appends the whole file to text in 4 KB blocks. Returns false only when the file cannot be
    // opened.
    static bool readText(const std::wstring& path, std::string* text)
    {
        platform::UniqueFile file(platform::fileSystem().openFile(path, "rb"));
        if (!file) return false;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text->append(buffer, n);
        return true;
    }
};

TEST_F(FuntionImplRealSignature, SignedByTheBrandsPublisherIsVerified)
{
    std::string whyNot;
    const std::wstring file = program(Signed::ByPublisher, &whyNot);
    if (file.empty()) GTEST_SKIP() << whyNot;
    fitest::LogCapture log(fitest::logFile());
    EXPECT_TRUE(FuntionImpl::VerifyEmbeddedSignature(file.c_str()));
    // A valid signature by the brand logs only the result line, naming the file.
    EXPECT_EQ(log.text(), " VerifyEmbeddedSignature result is 0, The file \"" + FuntionImpl::WideToUtf8(file) +
                              "\" is signed and the signature was verified.\n");
}

TEST_F(FuntionImplRealSignature, ValidSignatureOfAnotherPublisherFails)
{
    std::string whyNot;
    const std::wstring file = program(Signed::ByAnotherPublisher, &whyNot);
    if (file.empty()) GTEST_SKIP() << whyNot;
    fitest::LogCapture log(fitest::logFile());
    EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(file.c_str()));
    const std::string text = log.text();
    // The publisher line must carry the other publisher's name, followed by the refusal. find is
    // used because the rest of that line comes from the certificate.
    EXPECT_NE(text.find("Korvane Other Publisher"), std::string::npos) << text;
    EXPECT_NE(text.find(" VerifyEmbeddedSignature result is -2146762748, The signature is present, but not trusted.\n"),
              std::string::npos)
        << text;
}

TEST_F(FuntionImplRealSignature, PublishersNameInAnotherOrganizationsCertificateFails)
{
    std::string whyNot;
    const std::wstring file = program(Signed::ByImpostor, &whyNot);
    if (file.empty()) GTEST_SKIP() << whyNot;
    fitest::LogCapture log(fitest::logFile());
    EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(file.c_str()));
    const std::string cn = FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisher);
    const std::string o = FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisherOrganization);
    // The refusal logs CN and O as found, then as expected, then the not-trusted result.
    EXPECT_EQ(log.text(), " VerifyEmbeddedSignature publisher is \"CN=" + cn + ", O=Other Corp\", expected \"CN=" + cn +
                              ", O=" + o +
                              "\"\n VerifyEmbeddedSignature result is -2146762748, The signature is present, "
                              "but not trusted.\n");
}

TEST_F(FuntionImplRealSignature, UnsignedProgramFails)
{
    std::string whyNot;
    const std::wstring file = program(Signed::Not, &whyNot);
    if (file.empty()) GTEST_SKIP() << whyNot;
    fitest::LogCapture log(fitest::logFile());
    EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(file.c_str()));
    // An unsigned program must log the not-signed text with its own path.
    EXPECT_EQ(log.text(), " VerifyEmbeddedSignature result is -2146762496, The file \"" +
                              FuntionImpl::WideToUtf8(file) + "\" is not signed.\n");
}

}  // namespace

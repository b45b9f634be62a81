// Authenticode verification on Linux against PE files made and signed at test time: a test CA that
// the trust store knows, one it does not, and files tampered with in the ways that matter.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "PosixTrust.h"
#include "TestCa.h"
#include "TestPe.h"
#include "TestSigner.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace {

namespace fs = std::filesystem;
namespace hr = platform::hr;
namespace err = platform::err;
using platform::HResult;
using platform::TrustVerdict;
using platform::Win32Error;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestCertificateOptions;
using testsupport::TestPe;
using testsupport::TestPeOptions;
using testsupport::TestSigner;
using testsupport::TestSignOptions;
using Bytes = std::vector<uint8_t>;

// Every leaf certificate gets this common name; the wide copy is what verdicts report as the
// signer name and, unless a row says otherwise, as the organization.
const std::string Publisher = "Veskarodin Software Ltd.";
const std::wstring PublisherW = L"Veskarodin Software Ltd.";

// The function-local static stays an empty path until the global environment's SetUp fills it, so
// nothing may build paths before then.
fs::path& baseFolder()
{
    static fs::path folder;
    return folder;
}

// KORVANE_ROOT must point at a fresh root before the first platform call of the process.
class TrustEnvironment : public ::testing::Environment {
public:
    // The folder name carries the process id so that test processes running side by side never
    // share files. remove_all clears any folder left by an earlier process with the same id. The
    // third setenv argument of 1 overwrites any KORVANE_ROOT already set in the shell.
    void SetUp() override
    {
        baseFolder() = fs::temp_directory_path() / ("korvane-trust-" + std::to_string(getpid()));
        fs::remove_all(baseFolder());
        fs::create_directories(baseFolder() / "files");
        setenv("KORVANE_ROOT", (baseFolder() / "root").c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ec;
        fs::remove_all(baseFolder(), ec);
    }
};
// Registering during static initialization makes gtest run SetUp before any test of the process;
// gtest takes ownership of the object.
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TrustEnvironment);

std::string filePath(const std::string& name)
{
    // Every fixture and scratch file lives in the files directory of the per-process folder.
    return (baseFolder() / "files" / name).string();
}

// The system code passes Windows paths; Z: is the host's whole file system.
std::wstring windowsPath(const std::string& host)
{
    // Each byte is widened on its own, so only ASCII host paths map faithfully; for example
    // /tmp/a.exe becomes Z:\tmp\a.exe.
    std::wstring out = L"Z:";
    for (char c : host) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

TrustVerdict verify(const std::string& host)
{
    // Uses the process-wide trust service with a Windows path, the same way the system code calls
    // it.
    return platform::trust().verifyFile(windowsPath(host));
}

Bytes readFile(const std::string& path)
{
    Bytes bytes;
    // A failed read counts as a test failure and returns an empty vector, which callers treat as a
    // missing fixture.
    EXPECT_TRUE(TestPe::readBytes(path, &bytes)) << path;
    return bytes;
}

uint32_t le32(const Bytes& b, size_t at)
{
    // Little-endian read with no bounds check, so at+3 must lie inside b; the bytes 78 56 34 12
    // give 0x12345678. The last byte is widened to uint32_t before its shift so that a set high
    // bit cannot reach the sign of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

void putLe32(Bytes& b, size_t at, uint32_t v)
{
    // Stores v least significant byte first, the inverse of le32; b must already hold at+4 bytes.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where a signed image keeps the fields the digest leaves out.
struct SignedLayout {
    // All fields except tableSize are file offsets. checksum is the optional header's CheckSum
    // field, certificateDirectory is the security data-directory entry, and table and tableSize
    // are the offset and size that entry holds.
    size_t checksum = 0;
    size_t certificateDirectory = 0;
    size_t table = 0;
    size_t tableSize = 0;
    size_t derEnd = 0;  // end of the PKCS#7 DER inside the first WIN_CERTIFICATE
};

SignedLayout layoutOf(const Bytes& b)
{
    SignedLayout l;
    // In the PE format, offset 0x3C holds the offset of the PE signature; the optional header
    // begins 24 bytes later, after the 4-byte signature and the 20-byte COFF header.
    const size_t optional = le32(b, 0x3C) + 24;
    // The magic 0x20B, stored little-endian as 0B 02, marks PE32+, whose data directories start 16
    // bytes later than those of PE32.
    const bool plus = b[optional] == 0x0B && b[optional + 1] == 0x02;
    l.checksum = optional + 64;
    // The certificate table is data directory 4, so its entry sits at 96 + 4*8 = 128 in PE32 and
    // at 112 + 32 = 144 in PE32+.
    l.certificateDirectory = optional + (plus ? 144 : 128);
    l.table = le32(b, l.certificateDirectory);
    l.tableSize = le32(b, l.certificateDirectory + 4);
    const size_t der = l.table + 8;  // SEQUENCE with a two-byte length
    // This takes the 30 82 hi lo form, so derEnd is 4 header bytes plus the big-endian length;
    // with a length of 0x05A0, derEnd is der + 4 + 1440.
    l.derEnd = der + 4 + ((b[der + 2] << 8) | b[der + 3]);
    return l;
}

// Every file of the tests, each made on first use (a ctest run starts one process per test, so
// nothing is made that the test does not need): unsigned and signed images and tampered copies.
class Fixtures {
public:
    static Fixtures& get()
    {
        // The object is created on first use and never deleted, so fixtures outlive static
        // destruction and no destructor runs at exit.
        static Fixtures* f = new Fixtures;
        return *f;
    }

    // Host path of the fixture, made when missing; `error` tells why it could not be made.
    std::string path(const std::string& name)
    {
        // The mutex is recursive because a recipe runs with the lock held and calls path() for its
        // source image and ca() for the CA.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = files_.find(name);
        if (it != files_.end()) return it->second;
        auto recipe = recipes_.find(name);
        if (recipe == recipes_.end()) return filePath(name);  // a file that does not exist
        // The name is recorded before the recipe runs, so a failed recipe is never retried; later
        // calls return the same path to a file that was never written, and error says why.
        files_[name] = filePath(name);
        recipe->second();
        return files_[name];
    }

    const TestCa& ca()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // One root CA is shared by every signed fixture, and SetUp adds its root to the trust
        // service.
        if (!ca_) ca_ = std::make_unique<TestCa>("Korvane Test Root CA");
        return *ca_;
    }

    // Recipes append to this and nothing clears it, so once a fixture fails, every later test of
    // the same process also fails in TearDown.
    std::string error;

private:
    Fixtures()
    {
        // Only recipes are registered here and nothing is built until path() asks for a name. The
        // lambdas capture the options by value because they run after these locals are gone.
        TestPeOptions pe;
        pe.withVersion = true;
        pe.overlay = "installer payload after the last section";
        TestPeOptions pe64 = pe;
        pe64.pe32plus = true;
        recipes_["unsigned.exe"] = [this, pe] { add("unsigned.exe", TestPe::build(pe)); };
        recipes_["unsigned64.exe"] = [this, pe64] { add("unsigned64.exe", TestPe::build(pe64)); };
        TestPeOptions large = pe;
        large.payloadSize = 3 * 1024 * 1024 + 12345;  // many 64 KiB hashing chunks, and a partial last one
        recipes_["unsigned-large.exe"] = [this, large] { add("unsigned-large.exe", TestPe::build(large)); };
        // These two files are not PE images at all; the table expects TrustSubjectFormUnknown as
        // lastError for both.
        recipes_["text.exe"] = [this] { add("text.exe", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}); };
        recipes_["empty.exe"] = [this] { add("empty.exe", Bytes{}); };

        // byCa and withRoot only build callables; the CA they reach through ca() is created when a
        // recipe first runs, under the lock in path().
        auto byCa = [this](TestCertificateOptions options) { return ca().issueCodeSigning(Publisher, options); };
        auto withRoot = [this](const char* hash) {
            // The options carry the digest name, a program description and the root PEM; the
            // no-root-embedded fixture passes empty options instead.
            return TestSignOptions{hash, "Korvane test program", ca().rootPem()};
        };
        // The validity fields are day offsets: expired ended a day ago and notYetValid starts in a
        // day, and the table maps both to CertExpired.
        TestCertificateOptions expired, notYetValid, noCodeSigning;
        expired.notBeforeDays = -30;
        expired.notAfterDays = -1;
        notYetValid.notBeforeDays = 1;
        notYetValid.notAfterDays = 30;
        noCodeSigning.codeSigningUsage = false;

        // Each signed_ call registers a recipe made of a source image, a certificate maker and
        // signing options, all evaluated only when the file is first asked for.
        signed_(
            "sha256.exe", "unsigned.exe", [this] { return leaf(); }, [=] { return withRoot("sha256"); });
        signed_(
            "sha1.exe", "unsigned.exe", [this] { return leaf(); }, [=] { return withRoot("sha1"); });
        signed_(
            "pe32plus.exe", "unsigned64.exe", [this] { return leaf(); }, [=] { return withRoot("sha256"); });
        // Without the root in the signature, the chain must come from the trust store alone; the
        // table still expects Ok.
        signed_(
            "no-root-embedded.exe", "unsigned.exe", [this] { return leaf(); }, [] { return TestSignOptions{}; });
        signed_(
            "intermediate.exe", "unsigned.exe", [this] { return intermediate().issueCodeSigning(Publisher); },
            [=] { return withRoot("sha256"); });
        signed_(
            "intermediate-missing.exe", "unsigned.exe",
            [this] {
                TestCertificate c = intermediate().issueCodeSigning(Publisher);
                // Replacing the chain with the leaf alone leaves out the intermediate, so the
                // verifier cannot reach the trusted root and reports CertChaining.
                c.chainPem = c.certPem;
                return c;
            },
            [] { return TestSignOptions{}; });
        // This CA is never added to the trust store. Its root travels with the signature, so the
        // chain ends in an untrusted root (CertUntrustedRoot), while unknown-issuer leaves the
        // root out and gets CertChaining.
        signed_(
            "untrusted-ca.exe", "unsigned.exe", [this] { return other().issueCodeSigning(Publisher); },
            [this] {
                return TestSignOptions{"sha256", "Korvane test program", other().rootPem()};
            });
        signed_(
            "unknown-issuer.exe", "unsigned.exe", [this] { return other().issueCodeSigning(Publisher); },
            [] { return TestSignOptions{}; });
        signed_(
            "expired.exe", "unsigned.exe", [=] { return byCa(expired); }, [=] { return withRoot("sha256"); });
        signed_(
            "not-yet-valid.exe", "unsigned.exe", [=] { return byCa(notYetValid); }, [=] { return withRoot("sha256"); });
        signed_(
            "no-code-signing.exe", "unsigned.exe", [=] { return byCa(noCodeSigning); },
            [=] { return withRoot("sha256"); });
        // No CA is involved here; the table expects CertUntrustedRoot.
        signed_(
            "self-signed.exe", "unsigned.exe", [] { return TestCa::selfSignedCodeSigning(Publisher); },
            [] { return TestSignOptions{}; });
        // Trusted CA, the publisher's common name, another company: the verifier reports both names.
        TestCertificateOptions otherCompany;
        otherCompany.organization = "Other Corp";
        signed_(
            "impostor.exe", "unsigned.exe", [=] { return byCa(otherCompany); }, [=] { return withRoot("sha256"); });
        // Covers the conversion of a UTF-8 subject to a wide string, including a character outside
        // the Basic Multilingual Plane.
        signed_(
            "unicode.exe", "unsigned.exe",
            [this] { return ca().issueCodeSigning(u8"Вескародин Ünïcode 株式会社 \U0001F600"); },
            [=] { return withRoot("sha256"); });

        signed_(
            "large.exe", "unsigned-large.exe", [this] { return leaf(); }, [=] { return withRoot("sha256"); });
        // This recipe is written by hand because mutated() always starts from sha256.exe, and this
        // fixture needs the signed large image.
        recipes_["large-flipped.exe"] = [this] {
            Bytes bytes = readFile(path("large.exe"));
            // An image shorter than 2 MiB writes nothing, which keeps the offset below in range;
            // the later verify then finds no file.
            if (bytes.size() < 0x200000) return;
            bytes[0x1F0000] ^= 0x10;  // deep in the data section
            add("large-flipped.exe", bytes);
        };

        mutated("code-flipped.exe",
                [](Bytes& b, const SignedLayout&) { b[0x401] ^= 0x01; });  // the first section's code
        // The CheckSum field is left out of the digest, so its row expects Ok, while the 8 bytes
        // appended in the next fixture must change the digest.
        mutated("checksum-changed.exe", [](Bytes& b, const SignedLayout& l) { b[l.checksum] ^= 0x5A; });
        mutated("appended.exe", [](Bytes& b, const SignedLayout&) { b.insert(b.end(), 8, 0); });
        // Flips one bit ten bytes before the end of the DER, inside the PKCS#7 data; the table
        // expects TrustBadDigest.
        mutated("signature-flipped.exe", [](Bytes& b, const SignedLayout& l) { b[l.derEnd - 10] ^= 0x01; });
        mutated("padding-not-zero.exe", [](Bytes& b, const SignedLayout& l) {
            // Grow the entry by 8 bytes of non-zero padding after the DER.
            b.insert(b.begin() + static_cast<long>(l.table + l.tableSize), 8, 0xAA);
            // Both the entry's own length and the directory size grow by 8, so the headers stay
            // consistent and only the padding content is wrong.
            putLe32(b, l.table, le32(b, l.table) + 8);
            putLe32(b, l.certificateDirectory + 4, static_cast<uint32_t>(l.tableSize + 8));
        });
        mutated("table-past-end.exe", [](Bytes& b, const SignedLayout& l) {
            // The directory now claims 8 more bytes than the table it describes.
            putLe32(b, l.certificateDirectory + 4, static_cast<uint32_t>(l.tableSize + 8));
        });
        // Points the table at offset 0x40, inside the headers.
        mutated("table-in-headers.exe",
                [](Bytes& b, const SignedLayout& l) { putLe32(b, l.certificateDirectory, 0x40); });
        // Entry lengths of zero and of 0xFFFFFFF8 both expect TrustNoSignature, and their rows
        // leave lastError unchecked.
        mutated("entry-length-zero.exe", [](Bytes& b, const SignedLayout& l) { putLe32(b, l.table, 0); });
        mutated("entry-length-huge.exe", [](Bytes& b, const SignedLayout& l) { putLe32(b, l.table, 0xFFFFFFF8u); });
        // Type X.509 in place of PKCS#7: an entry of a kind we do not read.
        mutated("entry-not-pkcs7.exe", [](Bytes& b, const SignedLayout& l) { b[l.table + 6] = 0x01; });
        // Replacing the SEQUENCE tag 0x30 with the SET tag 0x31 makes the PKCS#7 parse fail.
        mutated("der-broken.exe", [](Bytes& b, const SignedLayout& l) { b[l.table + 8] = 0x31; });
        // Sets e_lfanew far past the file, which leaves only the MZ header usable.
        mutated("mz-only.exe", [](Bytes& b, const SignedLayout&) { putLe32(b, 0x3C, 0xFFFFFFF0u); });
    }

    const TestCa& other()
    {
        // Created lazily, like intermediate() and leaf(), and called only from recipes, which run
        // under the lock held in path().
        if (!other_) other_ = std::make_unique<TestCa>("Korvane Unknown CA");
        return *other_;
    }

    const TestCa& intermediate()
    {
        if (!intermediate_)
            intermediate_ = std::make_unique<TestCa>(ca().issueIntermediate("Korvane Test Intermediate CA"));
        return *intermediate_;
    }

    const TestCertificate& leaf()
    {
        // One leaf is shared by every fixture that signs with it, so they all carry the same
        // certificate.
        if (!leaf_.valid()) leaf_ = ca().issueCodeSigning(Publisher);
        return leaf_;
    }

    void add(const std::string& name, const Bytes& bytes)
    {
        // A failed write is only recorded here; the test sees it in TearDown.
        if (!TestPe::writeBytes(filePath(name), bytes)) error += "cannot write " + filePath(name) + "\n";
    }

    void signed_(const std::string& name, const std::string& from, std::function<TestCertificate()> signer,
                 std::function<TestSignOptions()> options)
    {
        recipes_[name] = [this, name, from, signer, options] {
            // A missing signing tool is recorded as an error rather than skipped, so every test
            // that needs a signed fixture fails.
            if (!TestSigner::available()) {
                error += "osslsigncode is not installed\n";
                return;
            }
            std::string log;
            const TestCertificate certificate = signer();
            // path(from) builds the unsigned source first, re-entering the recursive mutex.
            if (!certificate.valid() || !TestSigner::sign(path(from), filePath(name), certificate, options(), &log)) {
                error += name + ": " + log + "\n";
            }
        };
    }

    void mutated(const std::string& name, std::function<void(Bytes&, const SignedLayout&)> change)
    {
        recipes_[name] = [this, name, change] {
            // Every mutation starts from a fresh read of sha256.exe; an empty read leaves the
            // mutated file unwritten.
            Bytes bytes = readFile(path("sha256.exe"));
            if (bytes.empty()) return;
            // The layout comes from the unmodified bytes, so a change that inserts data still
            // works with the original offsets.
            change(bytes, layoutOf(bytes));
            add(name, bytes);
        };
    }

    std::recursive_mutex mutex_;
    std::map<std::string, std::function<void()>> recipes_;
    std::map<std::string, std::string> files_;
    std::unique_ptr<TestCa> ca_, other_, intermediate_;
    TestCertificate leaf_;
};

class PosixTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static makes the root get added once per process, on the first test, and the ASSERT
        // then fails every test if that one add failed.
        static const bool trusted = platform::trust().addTrustedRoot(Fixtures::get().ca().rootPem());
        ASSERT_TRUE(trusted);
    }
    void TearDown() override { EXPECT_EQ(Fixtures::get().error, ""); }
    static std::string path(const std::string& name) { return Fixtures::get().path(name); }
};

struct Case {
    const char* file;
    HResult result;
    std::optional<Win32Error> lastError;  // checked when set
    std::wstring signer;
    std::optional<std::wstring> organization;  // the signer's O; unset: the same as its CN
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.file;
}

Win32Error bits(HResult r)
{
    // Reinterprets the HResult's bits as a Win32Error, for rows where the verdict's lastError
    // carries the HRESULT value itself.
    return static_cast<Win32Error>(static_cast<uint32_t>(r));
}

const Case Cases[] = {
    {"unsigned.exe", hr::TrustNoSignature, bits(hr::TrustNoSignature), L""},
    {"sha256.exe", hr::Ok, 0, PublisherW},
    {"sha1.exe", hr::Ok, 0, PublisherW},
    {"pe32plus.exe", hr::Ok, 0, PublisherW},
    {"no-root-embedded.exe", hr::Ok, 0, PublisherW},
    {"intermediate.exe", hr::Ok, 0, PublisherW},
    {"unicode.exe", hr::Ok, 0, L"Вескародин Ünïcode 株式会社 \U0001F600"},
    {"impostor.exe", hr::Ok, 0, PublisherW, L"Other Corp"},
    {"checksum-changed.exe", hr::Ok, 0, PublisherW},
    {"large.exe", hr::Ok, 0, PublisherW},
    {"large-flipped.exe", hr::TrustBadDigest, {}, PublisherW},
    {"intermediate-missing.exe", hr::CertChaining, {}, PublisherW},
    {"untrusted-ca.exe", hr::CertUntrustedRoot, {}, PublisherW},
    {"unknown-issuer.exe", hr::CertChaining, {}, PublisherW},
    {"self-signed.exe", hr::CertUntrustedRoot, {}, PublisherW},
    {"expired.exe", hr::CertExpired, {}, PublisherW},
    {"not-yet-valid.exe", hr::CertExpired, {}, PublisherW},
    {"no-code-signing.exe", hr::CertWrongUsage, {}, PublisherW},
    {"code-flipped.exe", hr::TrustBadDigest, {}, PublisherW},
    {"appended.exe", hr::TrustBadDigest, {}, PublisherW},
    {"signature-flipped.exe", hr::TrustBadDigest, {}, PublisherW},
    {"padding-not-zero.exe", hr::TrustNoSignature, err::InvalidData, L""},
    {"table-past-end.exe", hr::TrustNoSignature, err::InvalidData, L""},
    {"table-in-headers.exe", hr::TrustNoSignature, err::InvalidData, L""},
    {"entry-length-zero.exe", hr::TrustNoSignature, {}, L""},
    {"entry-length-huge.exe", hr::TrustNoSignature, {}, L""},
    {"entry-not-pkcs7.exe", hr::TrustNoSignature, bits(hr::TrustNoSignature), L""},
    {"der-broken.exe", hr::TrustNoSignature, err::InvalidData, L""},
    {"mz-only.exe", hr::TrustNoSignature, bits(hr::TrustSubjectFormUnknown), L""},
    {"text.exe", hr::TrustNoSignature, bits(hr::TrustSubjectFormUnknown), L""},
    {"empty.exe", hr::TrustNoSignature, bits(hr::TrustSubjectFormUnknown), L""},
    {"missing.exe", hr::TrustNoSignature, err::FileNotFound, L""},
};

class VerdictTable : public PosixTrustTest, public ::testing::WithParamInterface<Case> {};

TEST_P(VerdictTable, GivesTheExpectedVerdict)
{
    const Case& c = GetParam();
    const TrustVerdict v = verify(path(c.file));
    // On a mismatch, the actual code is printed in hex.
    EXPECT_EQ(v.result, c.result) << std::hex << "0x" << static_cast<uint32_t>(v.result);
    if (c.lastError) {
        EXPECT_EQ(v.lastError, *c.lastError) << std::hex << "0x" << v.lastError;
    }
    EXPECT_EQ(v.signerName, c.signer);
    // For rows with an empty signer, the organization is expected to be empty as well.
    EXPECT_EQ(v.signerOrganization, c.organization.value_or(c.signer));
}

// gtest parameter names must be alphanumeric or underscore, so every other character becomes '_';
// sha256.exe becomes sha256_exe.
INSTANTIATE_TEST_SUITE_P(Files, VerdictTable, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = info.param.file;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// Paths inside the posix root's drives work like Z: paths; the roots added through the service
// were saved where a new instance over the same root finds them.
TEST_F(PosixTrustTest, WindowsPathsOfTheRootAndHostPathsAgree)
{
    // The host file that stands behind drive C of the posix root.
    const std::string onDriveC = platform::fileSystem().hostPath(L"C:\\korvane-trust-setup.exe");
    ASSERT_FALSE(onDriveC.empty());
    fs::copy_file(path("sha256.exe"), onDriveC, fs::copy_options::overwrite_existing);
    EXPECT_EQ(verify(onDriveC).result, hr::Ok);
    // The Z: form of the host path and the C: form must both find the same file.
    EXPECT_EQ(platform::trust().verifyFile(L"C:\\korvane-trust-setup.exe").result, hr::Ok);
    fs::remove(onDriveC);

    // A new instance over the default folder sees the root that SetUp added, which shows the root
    // was saved there; verifyHostFile takes a host path directly.
    platform::PosixTrust fresh(platform::PosixTrust::defaultTrustFolder());
    EXPECT_EQ(fresh.verifyHostFile(path("sha256.exe")).result, hr::Ok);
    // A drive letter with no mapping is reported like a missing file.
    const TrustVerdict noDrive = platform::trust().verifyFile(L"Q:\\nowhere\\setup.exe");
    EXPECT_EQ(noDrive.result, hr::TrustNoSignature);
    EXPECT_EQ(noDrive.lastError, err::FileNotFound);
}

// Any single corrupted byte of the signature must fail the check, and nothing may crash on the way
// (this is the test to run under ASan). The root is not embedded, so every byte matters.
TEST_F(PosixTrustTest, EveryCorruptedSignatureByteFails)
{
    const Bytes good = readFile(path("no-root-embedded.exe"));
    const SignedLayout l = layoutOf(good);
    const std::string p = filePath("corrupted-byte.exe");
    int failures = 0;
    // The range covers the 8-byte WIN_CERTIFICATE header as well as the DER.
    for (size_t i = l.table; i < l.derEnd; ++i) {
        Bytes bad = good;
        // Odd offsets get bit 7 flipped and even offsets bit 0, so both ends of a byte are
        // exercised across the range.
        bad[i] ^= (i & 1) ? 0x80 : 0x01;
        ASSERT_TRUE(TestPe::writeBytes(p, bad));
        const TrustVerdict v = verify(p);
        if (v.result == hr::Ok)
            ADD_FAILURE() << "corrupted byte at table offset " << (i - l.table) << " still verifies";
        failures += v.result != hr::Ok;
    }
    // The count equals the number of bytes tried only if every one failed; a table at 0x2000 with
    // derEnd at 0x2600 needs 1536 failures.
    EXPECT_EQ(failures, static_cast<int>(l.derEnd - l.table));
}

TEST_F(PosixTrustTest, TruncatedFilesFail)
{
    const Bytes good = readFile(path("sha256.exe"));
    const SignedLayout l = layoutOf(good);
    const std::string p = filePath("truncated.exe");
    // Fixed lengths near the start of the file, plus cuts at each boundary that layoutOf finds:
    // the directory entry, the table, the entry header and the DER.
    std::vector<size_t> lengths = {0,
                                   1,
                                   2,
                                   0x3C,
                                   0x40,
                                   0x84,
                                   0x98,
                                   0x100,
                                   l.certificateDirectory + 4,
                                   l.table,
                                   l.table + 4,
                                   l.table + 8,
                                   l.table + 9,
                                   l.derEnd - 1,
                                   good.size() - 1};
    // Every 61st length adds cuts between those boundaries; repeated lengths only test the same
    // cut twice.
    for (size_t n = 0; n < good.size(); n += 61) lengths.push_back(n);
    for (size_t n : lengths) {
        // Each n is below good.size(), so every copy is strictly shorter than the signed image.
        ASSERT_TRUE(TestPe::writeBytes(p, Bytes(good.begin(), good.begin() + static_cast<long>(n))));
        EXPECT_NE(verify(p).result, hr::Ok) << "truncated to " << n;
    }
}

TEST_F(PosixTrustTest, CorruptedHeaderFieldsFail)
{
    const Bytes good = readFile(path("sha256.exe"));
    const SignedLayout l = layoutOf(good);
    // Recomputed here because SignedLayout does not keep the optional header offset; the COFF
    // header is the 20 bytes before it.
    const size_t optional = le32(good, 0x3C) + 24;
    const size_t coff = optional - 20;
    const std::string p = filePath("header.exe");
    // Each value is written as 32 bits, even over 16-bit fields, so the next field changes too.
    // For example, 0x00848230 at table+8 gives the bytes 30 82 84 00, a SEQUENCE claiming 0x8400
    // bytes.
    const std::vector<std::pair<size_t, uint32_t>> writes = {
        {0x3C, 0xFFFFFFFFu},
        {0x3C, static_cast<uint32_t>(good.size() - 4)},
        {0x3C, 0},
        {coff + 16, 0xFFFF},  // size of the optional header
        {coff + 16, 0x0040},
        {optional, 0x0107},  // magic
        {optional + 92, 0},
        {optional + 92, 4},  // number of data directories
        {optional + 92, 0xFFFFFFFFu},
        {l.certificateDirectory, 0xFFFFFFF0u},
        {l.certificateDirectory, 0},
        {l.certificateDirectory + 4, 0xFFFFFFFFu},
        {l.certificateDirectory + 4, 7},
        {l.certificateDirectory + 4, 0},
        {l.table, 7},
        {l.table, static_cast<uint32_t>(l.tableSize + 1)},
        {l.table + 8, 0x00848230},
        {l.table + 8, 0xFFFF8230u},  // DER length far beyond the entry
    };
    for (const auto& [offset, value] : writes) {
        // Each write goes into a fresh copy, so only one field is damaged at a time.
        Bytes bad = good;
        putLe32(bad, offset, value);
        ASSERT_TRUE(TestPe::writeBytes(p, bad));
        EXPECT_NE(verify(p).result, hr::Ok) << "offset " << offset << " value " << value;
    }
}

TEST_F(PosixTrustTest, ConcurrentVerificationsAgree)
{
    // Four threads make ten verifications each and every one must be Ok; any interference between
    // them shows as a count below 40.
    std::atomic<int> verified{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&verified] {
            for (int i = 0; i < 10; ++i)
                verified += verify(path(i % 2 ? "sha256.exe" : "intermediate.exe")).result == hr::Ok;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(verified.load(), 40);
}

// Roots added by one process are trusted by another that uses the same root folder.
TEST(PosixTrustRoots, AddedRootIsSavedForOtherProcesses)
{
    // Unlike the fixture tests, this test stops at once when the signing tool is missing.
    ASSERT_TRUE(TestSigner::available());
    const fs::path shared = baseFolder() / "shared-trust";
    const fs::path empty = baseFolder() / "empty-trust";
    // It uses a CA of its own rather than the one SetUp adds, so the shared trust service plays no
    // part.
    TestCa ca("Korvane Saved CA");
    const std::string unsignedPath = filePath("saved-unsigned.exe"), signedPath = filePath("saved-signed.exe");
    ASSERT_TRUE(TestPe::write(unsignedPath));
    std::string log;
    // With empty options the root is not in the signature, so only a trust folder can complete the
    // chain.
    ASSERT_TRUE(TestSigner::sign(unsignedPath, signedPath, ca.issueCodeSigning(Publisher), {}, &log)) << log;

    platform::PosixTrust first(shared.string());
    EXPECT_EQ(first.verifyHostFile(signedPath).result, hr::CertChaining);
    ASSERT_TRUE(first.addTrustedRoot(ca.rootPem()));
    EXPECT_EQ(first.verifyHostFile(signedPath).result, hr::Ok);
    int saved = 0;
    // Counts .pem files in the folder; the single add must have stored exactly one.
    for (const auto& entry : fs::directory_iterator(shared)) saved += entry.path().extension() == ".pem";
    EXPECT_EQ(saved, 1);

    platform::PosixTrust second(shared.string());
    EXPECT_EQ(second.verifyHostFile(signedPath).result, hr::Ok);
    // This folder is never given a root.
    platform::PosixTrust stranger(empty.string());
    EXPECT_EQ(stranger.verifyHostFile(signedPath).result, hr::CertChaining);
}

TEST(PosixTrustRoots, TakesPemOrDerAndRefusesOtherText)
{
    TestCa ca("Korvane DER CA");
    const std::string pem = ca.rootPem();
    // Converts the root from PEM to DER with OpenSSL; i2d_X509 with a null output pointer
    // allocates the buffer, which is released with OPENSSL_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(cert, nullptr);
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert, &der);
    X509_free(cert);
    ASSERT_GT(n, 0);
    // The DER bytes are held as a std::string because addTrustedRoot takes text.
    const std::string derText(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);

    platform::PosixTrust trust((baseFolder() / "der-trust").string());
    EXPECT_TRUE(trust.addTrustedRoot(derText));
    EXPECT_TRUE(trust.addTrustedRoot(pem));  // the same root again: one file
    EXPECT_FALSE(trust.addTrustedRoot("not a certificate"));
    EXPECT_FALSE(trust.addTrustedRoot(""));
    // Half of the DER must be refused and not stored.
    EXPECT_FALSE(trust.addTrustedRoot(derText.substr(0, derText.size() / 2)));
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(baseFolder() / "der-trust"))
        saved += entry.path().extension() == ".pem";
    EXPECT_EQ(saved, 1);
}

#ifdef KORVANE_SIGNED_FIXTURES
// The fixture set that tools/sign makes at build time for tests that cannot sign (Wine) gives the
// verdicts its file names promise.
TEST(SignedFixtures, BuildTimeFixturesGiveTheirVerdicts)
{
    // The folder path and the wide publisher and organization literals come from the build; the
    // folder holds ca/ca.pem and the named images.
    const fs::path folder = KORVANE_SIGNED_FIXTURES;
    Bytes root;
    ASSERT_TRUE(TestPe::readBytes((folder / "ca" / "ca.pem").string(), &root));
    platform::PosixTrust trust((baseFolder() / "fixture-trust").string());
    ASSERT_TRUE(trust.addTrustedRoot(std::string(root.begin(), root.end())));
    // std::end of a wide string literal points past its terminating null, so the -1 drops it.
    const std::wstring publisher(std::begin(KORVANE_FIXTURE_PUBLISHER), std::end(KORVANE_FIXTURE_PUBLISHER) - 1);
    const std::wstring organization(std::begin(KORVANE_FIXTURE_ORGANIZATION),
                                    std::end(KORVANE_FIXTURE_ORGANIZATION) - 1);
    const std::vector<std::pair<std::string, HResult>> expected = {
        {"unsigned.exe", hr::TrustNoSignature},
        {"signed.exe", hr::Ok},
        {"signed-sha1.exe", hr::Ok},
        {"tampered.exe", hr::TrustBadDigest},
        {"expired.exe", hr::CertExpired},
        {"not-yet-valid.exe", hr::CertExpired},
        {"no-code-signing.exe", hr::CertWrongUsage},
        {"self-signed.exe", hr::CertUntrustedRoot},
        {"untrusted.exe", hr::CertUntrustedRoot},
    };
    for (const auto& [name, result] : expected) {
        const TrustVerdict v = trust.verifyHostFile((folder / name).string());
        EXPECT_EQ(v.result, result) << name;
        // Only unsigned.exe has no signer to report.
        if (name != "unsigned.exe") {
            EXPECT_EQ(v.signerName, publisher) << name;
            EXPECT_EQ(v.signerOrganization, organization) << name;
        }
    }
}
#endif

}  // namespace

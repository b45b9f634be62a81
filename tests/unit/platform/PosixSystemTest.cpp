// Machine facts of the posix world: the Windows it presents, the UI language from the locale,
// file versions read from PE resources, and the services Linux does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "PosixLocale.h"
#include "platform/files.h"
#include "platform/firewall.h"
#include "platform/services.h"
#include "platform/system.h"

using namespace platform;

namespace {

TEST(PosixSystem, PresentsA32BitProcessOnWindows10)
{
    SystemInfo& info = systemInfo();
    NtVersion nt;
    // ntVersion fills its argument and returns whether it could; here it must report 10.0 build
    // 19045.
    ASSERT_TRUE(info.ntVersion(&nt));
    EXPECT_EQ(nt.major, 10u);
    EXPECT_EQ(nt.minor, 0u);
    EXPECT_EQ(nt.build, 19045u);
    OsVersionInfo os;
    ASSERT_TRUE(info.osVersion(&os));
    EXPECT_EQ(os.platformId, 2u);
    EXPECT_EQ(os.productType, 1);
    // An Amd64 processor together with isWow64 answering true is how a 32-bit process on 64-bit
    // Windows appears.
    EXPECT_EQ(info.processorArchitecture(), ProcessorArchitectureAmd64);
    bool available = false;
    EXPECT_TRUE(info.isWow64(&available));
    EXPECT_TRUE(available);
    EXPECT_EQ(info.systemMetric(SmServerR2), 0);
    DisplayMode mode;
    ASSERT_TRUE(info.displayMode(&mode));
    // The mode and the monitor must both report the width that screenWidth gives.
    EXPECT_EQ(mode.modeWidth, info.screenWidth());
    EXPECT_EQ(mode.monitorWidth, info.screenWidth());

    // The two outputs start apart, so the equality below shows that both calls wrote the same
    // serial.
    uint32_t first = 0, second = 1;
    ASSERT_TRUE(info.volumeSerial(L"C:\\", &first));
    ASSERT_TRUE(info.volumeSerial(L"C:\\", &second));
    EXPECT_EQ(first, second);
    // A lower-case drive letter without the backslash names the same volume.
    ASSERT_TRUE(info.volumeSerial(L"c:", &second));
    EXPECT_EQ(first, second);
    // Only a drive root is accepted: a path into a folder fails, as does a drive letter the test
    // expects to be absent.
    EXPECT_FALSE(info.volumeSerial(L"C:\\Windows\\", &first));
    EXPECT_FALSE(info.volumeSerial(L"Q:\\", &first));
}

TEST(PosixSystem, UiLanguageFromTheLocale)
{
    const struct {
        const char* locale;
        uint16_t langId;
    } cases[] = {
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
        {"C.UTF-8", 0x0409},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"de_DE.UTF-8@euro", 0x0407},
        {"de_AT", 0x0C07},
        {"zh_CN.GB18030", 0x0804},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_SG", 0x1004},
        {"pt_PT", 0x0816},
        {"pt", 0x0416},
        {"fr_XX", 0x040C},
        {"sv_FI", 0x081D},
        {"hi_IN", 0x0439},
        {"ja_JP.eucJP", 0x0411},
        {"xx_YY", 0x0409},
    };
    // The table expects codeset and @modifier parts to be ignored, an empty string, C and POSIX to
    // give the same id, a known language with an unknown country (fr_XX) to keep the language, and
    // an unknown language to give the id of C.
    for (const auto& c : cases) {
        EXPECT_EQ(PosixLocale::langIdOf(c.locale), c.langId) << c.locale;
    }
}

// A PE32 image with one resource section holding a version resource.
class PeImage {
public:
    // Builds a 0x400-byte file: headers in the first 0x200 bytes and the resource section's raw
    // data in the second, mapped at RVA 0x1000.
    PeImage()
    {
        bytes_.assign(0x200 + 0x200, 0);
        put16(0, 0x5A4D);
        // The header offset stored at 0x3C points to the PE signature at 0x40, so the COFF header
        // follows at 0x44.
        put32(0x3C, 0x40);
        put32(0x40, 0x00004550);
        const size_t coff = 0x44;
        put16(coff, 0x14C);
        // One section, and an optional header of 224 bytes, the PE32 size with 16 data
        // directories.
        put16(coff + 2, 1);
        put16(coff + 16, 224);
        const size_t optional = coff + 20;
        put16(optional, 0x10B);
        // Sixteen data directories of 8 bytes each; entry 2, the resource directory, is set to RVA
        // 0x1000 and 0x100 bytes.
        put32(optional + 92, 16);
        put32(optional + 96 + 2 * 8, 0x1000);  // resource directory
        put32(optional + 96 + 2 * 8 + 4, 0x100);
        const size_t section = optional + 224;
        std::memcpy(&bytes_[section], ".rsrc", 5);
        // The section header after the optional header: virtual size 0x200 at RVA 0x1000, raw size
        // 0x200 at file offset 0x200, so RVA 0x1000 + n is file offset 0x200 + n.
        put32(section + 8, 0x200);
        put32(section + 12, 0x1000);
        put32(section + 16, 0x200);
        put32(section + 20, 0x200);

        const size_t r = 0x200;
        // Three one-entry directory levels, type, then name, then language, each target an offset
        // from the section start; the high bit marks a subdirectory, and its absence at the
        // language level points at the data entry at 0x48.
        directory(r, 16, 0x80000000u | 0x18);        // RT_VERSION
        directory(r + 0x18, 1, 0x80000000u | 0x30);  // name 1
        directory(r + 0x30, 0x409, 0x48);            // language -> data entry
        const size_t info = 0x58;
        // The data entry gives RVA 0x1058 and size 92, which maps to file offset 0x258, where the
        // version block begins.
        put32(r + 0x48, 0x1000 + info);
        put32(r + 0x48 + 4, 92);
        const size_t vs = r + info;
        // Block header: total length 92, value length 52 for the fixed info, type 0 left at vs+4,
        // then the key in UTF-16 from vs+6; 15 characters and a terminator end at vs+38, padded to
        // vs+40, where the fixed info starts.
        put16(vs, 92);
        put16(vs + 2, 52);
        const char* key = "VS_VERSION_INFO";
        for (size_t i = 0; key[i]; ++i) put16(vs + 6 + 2 * i, static_cast<uint16_t>(key[i]));
        put32(vs + 40, 0xFEEF04BD);
        put32(vs + 44, 0x00010000);
        // The file version's two 32-bit halves, each holding two 16-bit parts: here 1.2 and 3.4.
        put32(vs + 48, (1u << 16) | 2);  // 1.2
        put32(vs + 52, (3u << 16) | 4);  // .3.4
    }

    // Little-endian writes, and put32 stores the low half first; both are public so a test can
    // damage a single field.
    void put16(size_t at, uint32_t v)
    {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void put32(size_t at, uint32_t v)
    {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    // Writes a directory header with one id entry (the count at +14), then that entry's id and
    // target right after the 16-byte header.
    void directory(size_t at, uint32_t id, uint32_t target)
    {
        put16(at + 14, 1);
        put32(at + 16, id);
        put32(at + 20, target);
    }

    std::vector<uint8_t> bytes_;
};

TEST(PosixSystem, FileVersionFromThePeVersionResource)
{
    const std::wstring folder = platformtest::freshFolder();
    PeImage image;
    ASSERT_TRUE(platformtest::writeFile(folder + L"good.exe", image.text()));
    FileVersion version;
    ASSERT_TRUE(systemInfo().fileVersion(folder + L"good.exe", &version));
    EXPECT_EQ(version.mostSignificant, (1u << 16) | 2);
    EXPECT_EQ(version.leastSignificant, (3u << 16) | 4);

    struct Broken {
        const wchar_t* name;
        size_t at;
        uint32_t value;
    };
    // Each case overwrites one 32-bit field of an otherwise good image, and every one must make
    // fileVersion fail.
    const Broken broken[] = {
        {L"no-resources.exe", 0x44 + 20 + 96 + 16, 0},  // no resource directory
        {L"no-version.exe", 0x200 + 16, 3},             // RT_ICON only
        {L"bad-signature.exe", 0x200 + 0x58 + 40, 0},
        {L"outside.exe", 0x200 + 0x48, 0x7FFFFFF0},  // data outside every section
        {L"pe-offset.exe", 0x3C, 0xFFFFFFF0},
    };
    for (const Broken& b : broken) {
        PeImage bad;
        bad.put32(b.at, b.value);
        ASSERT_TRUE(platformtest::writeFile(folder + b.name, bad.text()));
        EXPECT_FALSE(systemInfo().fileVersion(folder + b.name, &version)) << b.name;
    }
    // The version block starts at 0x258 and is 92 bytes long, so cutting the file at 0x260 leaves
    // only its first 8 bytes and no fixed info.
    const std::string truncated = image.text().substr(0, 0x260);
    ASSERT_TRUE(platformtest::writeFile(folder + L"truncated.exe", truncated));
    EXPECT_FALSE(systemInfo().fileVersion(folder + L"truncated.exe", &version));
    // A file that does not exist fails the same way.
    EXPECT_FALSE(systemInfo().fileVersion(folder + L"missing.exe", &version));
}

TEST(PosixSystem, NoWindowsServicesAndNoFirewallProfile)
{
    ServiceState state = ServiceState::Running;
    // On posix the service calls answer ServiceDoesNotExist for the names asked here.
    EXPECT_EQ(serviceControl().query(L"VeskarodinWinAdService", &state), err::ServiceDoesNotExist);
    EXPECT_EQ(serviceControl().stop(L"VeskarodinDataRecoveryService", &state), err::ServiceDoesNotExist);

    int step = -1;
    // The firewall opens and reports itself off; asking about or authorizing an application gives
    // NotImpl, with the failing step set to AuthorizedApplications.
    EXPECT_EQ(firewall().openProfile(&step), hr::Ok);
    bool enabled = true;
    EXPECT_EQ(firewall().firewallEnabled(&enabled), hr::Ok);
    EXPECT_FALSE(enabled);
    bool authorized = true;
    FirewallStep failed = FirewallStep::None;
    EXPECT_EQ(firewall().isApplicationAuthorized(L"C:\\setup.exe", &authorized, &failed), hr::NotImpl);
    EXPECT_EQ(failed, FirewallStep::AuthorizedApplications);
    failed = FirewallStep::None;
    EXPECT_EQ(firewall().authorizeApplication(L"C:\\setup.exe", L"name", &failed), hr::NotImpl);
    EXPECT_EQ(failed, FirewallStep::AuthorizedApplications);
}

}  // namespace

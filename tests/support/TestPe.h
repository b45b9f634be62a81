#pragma once
// Small valid PE images written byte by byte, so tests of both builds can make executables at test
// time without a compiler: a program whose entry point returns a chosen exit code, a few sections,
// an optional version resource and optional data after the last section (an overlay, as installers
// carry). The images are deterministic: the same options give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TestPeOptions {
    bool pe32plus = false;  // PE32+ for x64 instead of PE32 for i386
    bool gui = false;       // subsystem Windows GUI instead of console
    uint32_t exitCode = 0;  // what the entry point returns

    // Version resource (RT_VERSION 1, language 0x0409): fixed file and product version a.b.c.d plus
    // a StringFileInfo block with these strings.
    bool withVersion = false;
    uint16_t fileVersion[4] = {1, 0, 0, 0};
    std::string companyName = "Korvane Test";
    std::string productName = "Korvane Test Program";

    uint32_t payloadSize = 0;  // extra initialised data in the .data section, a deterministic pattern
    std::string overlay;       // bytes after the last section, outside every section
};

class TestPe {
public:
    static std::vector<uint8_t> build(const TestPeOptions& options = {});
    // Writes the image to a host path; false when the file cannot be written.
    static bool write(const std::string& hostPath, const TestPeOptions& options = {});
    static bool writeBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes);
    static bool readBytes(const std::string& hostPath, std::vector<uint8_t>* bytes);
};

}  // namespace testsupport

/*
 * Builds small PE images in memory, one field at a time. The builder lays out the sections it
 * needs: code, read-only data, data and an optional version resource. Each section gets an RVA on
 * the next 0x1000 boundary and a file offset on the next 0x200 boundary. The resource section is
 * built only once its RVA is known, because its data entry holds that RVA. A little-endian Bytes
 * writer then appends the DOS header, PE signature, COFF header, optional header, section table,
 * section bytes and overlay, and the checksum is patched in last. write, writeBytes and readBytes
 * move images between memory and host files.
 */
#include "TestPe.h"

#include <cstdio>
#include <cstring>

namespace testsupport {
namespace {

constexpr uint32_t FileAlignment = 0x200;
constexpr uint32_t SectionAlignment = 0x1000;
// The DOS header names this offset at 0x3C, and the PE signature starts here; the bytes in between
// stay zero.
constexpr uint32_t PeHeaderOffset = 0x80;
constexpr uint32_t CoffHeaderSize = 20;
constexpr uint32_t DataDirectoryCount = 16;
// Index of the resource table among the 16 data directories, and the only directory that build
// fills.
constexpr uint32_t ResourceDirectoryIndex = 2;

// Rounds up to a multiple of alignment: alignUp(0x1F0, 0x200) = 0x200, and alignUp(0x200, 0x200)
// stays 0x200. alignment must be non-zero, and value + alignment - 1 must fit in 32 bits.
uint32_t alignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Little-endian writer that appends to a vector it only refers to, so the vector must outlive it.
// Each wider value is split into two halves, low half first.
class Bytes {
public:
    explicit Bytes(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u64(uint64_t v)
    {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    // Fills an 8-byte section-name field. strncpy zero-fills a shorter name, and a name of 8 or
    // more characters is cut to 8 with no terminator.
    void name8(const char* name)
    {
        char field[8] = {};
        std::strncpy(field, name, sizeof field);
        raw(field, sizeof field);
    }
    // Grows the vector with zeros and never shrinks it, so padding to a size already passed does
    // nothing.
    void padTo(size_t size)
    {
        if (out_.size() < size) out_.resize(size, 0);
    }
    // Pads to the next multiple, for example from size 0x1234 to 0x1400 with alignment 0x200.
    void align(size_t alignment) { padTo((out_.size() + alignment - 1) / alignment * alignment); }
    size_t size() const { return out_.size(); }

private:
    std::vector<uint8_t>& out_;
};

// Overwrites bytes already written, so that lengths and the checksum can be filled in once their
// values are known; at + 1 must lie inside the vector.
void putU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    putU16(out, at, static_cast<uint16_t>(v));
    putU16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

// Zero-extends each byte to one UTF-16 unit, so only ASCII text keeps its meaning, then writes a
// zero unit; "AB" takes 6 bytes.
void utf16z(Bytes& b, const std::string& ascii)
{
    for (char c : ascii) b.u16(static_cast<uint8_t>(c));
    b.u16(0);
}

// One node of a version resource: header, key, value, children, each 32-bit aligned.
std::vector<uint8_t> versionBlock(const std::string& key, uint16_t type, const std::vector<uint8_t>& value,
                                  uint16_t valueLength, const std::vector<std::vector<uint8_t>>& children)
{
    std::vector<uint8_t> out;
    Bytes b(out);
    // The length covers the whole block, children included, so it is only known once the last
    // child has been appended.
    b.u16(0);  // length, patched below
    b.u16(valueLength);
    b.u16(type);
    utf16z(b, key);
    // The value must start on a 4-byte boundary. For "VS_VERSION_INFO" the header (6 bytes) and
    // key (16 units, 32 bytes) end at 38, so 2 zero bytes follow; "StringFileInfo" ends at 36 and
    // needs none.
    b.align(4);
    b.raw(value.data(), value.size());
    for (const auto& child : children) {
        b.align(4);
        b.raw(child.data(), child.size());
    }
    // The length field is 16-bit, so a block must stay under 65536 bytes to be recorded correctly.
    putU16(out, 0, static_cast<uint16_t>(out.size()));
    return out;
}

std::vector<uint8_t> stringEntry(const std::string& key, const std::string& text)
{
    std::vector<uint8_t> value;
    Bytes b(value);
    utf16z(b, text);
    return versionBlock(key, 1, value, static_cast<uint16_t>(text.size() + 1), {});
}

std::vector<uint8_t> versionInfo(const TestPeOptions& o)
{
    const uint16_t* v = o.fileVersion;
    const uint32_t ms = (uint32_t{v[0]} << 16) | v[1];
    const uint32_t ls = (uint32_t{v[2]} << 16) | v[3];
    const std::string text =
        std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);

    // Thirteen 32-bit fields, 52 bytes, which is the value length given to the root block.
    std::vector<uint8_t> fixed;
    Bytes f(fixed);
    f.u32(0xFEEF04BD);  // signature
    f.u32(0x00010000);  // structure version
    f.u32(ms);
    f.u32(ls);
    f.u32(ms);  // product version
    f.u32(ls);
    f.u32(0x3F);     // flags mask
    f.u32(0);        // flags
    f.u32(0x40004);  // NT, Win32
    f.u32(1);        // application
    f.u32(0);
    f.u32(0);  // date
    f.u32(0);

    // The root block holds the fixed block, then StringFileInfo with one table of four strings,
    // then VarFileInfo with one binary (type 0) Translation value of 4 bytes.
    const auto table = versionBlock("040904B0", 1, {}, 0,
                                    {stringEntry("CompanyName", o.companyName), stringEntry("FileVersion", text),
                                     stringEntry("ProductName", o.productName), stringEntry("ProductVersion", text)});
    const auto strings = versionBlock("StringFileInfo", 1, {}, 0, {table});
    const std::vector<uint8_t> translation = {0x09, 0x04, 0xB0, 0x04};
    const auto vars = versionBlock("VarFileInfo", 1, {}, 0, {versionBlock("Translation", 0, translation, 4, {})});
    return versionBlock("VS_VERSION_INFO", 0, fixed, static_cast<uint16_t>(fixed.size()), {strings, vars});
}

// Resource tree type 16 (version) / id 1 / language 0x0409, then the data; `rva` is where the section loads.
std::vector<uint8_t> resourceSection(const TestPeOptions& o, uint32_t rva)
{
    const auto info = versionInfo(o);
    std::vector<uint8_t> out;
    Bytes b(out);
    // Each directory is a 16-byte header plus one 8-byte entry, 24 bytes in all. The three
    // directories therefore sit at offsets 0, 24 and 48, the data entry at 72, and the version
    // data at 88.
    auto directory = [&b](uint32_t id, uint32_t target) {
        b.u32(0);  // characteristics
        b.u32(0);  // time stamp
        b.u16(0);
        b.u16(0);
        b.u16(0);  // named entries
        b.u16(1);  // id entries
        b.u32(id);
        b.u32(target);
    };
    // The high bit marks an entry that leads to another directory rather than to a data entry.
    // These offsets count from the start of the section.
    constexpr uint32_t Subdirectory = 0x80000000u;
    directory(16, Subdirectory | 24);
    directory(1, Subdirectory | 48);
    directory(0x0409, 72);
    // The data entry needs an RVA rather than a section offset, which is why this section can only
    // be built after its RVA is assigned.
    b.u32(rva + 88);  // data entry: RVA, size, code page
    b.u32(static_cast<uint32_t>(info.size()));
    b.u32(0);
    b.u32(0);
    b.raw(info.data(), info.size());
    return out;
}

// rva and rawOffset start at zero and are set by the layout pass in build.
struct Section {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t characteristics;
    uint32_t rva = 0;
    uint32_t rawOffset = 0;
};

// The PE checksum: 16-bit one's-complement sum of the image with the checksum field as zero, plus the length.
uint32_t peChecksum(const std::vector<uint8_t>& image, size_t checksumOffset)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < image.size(); i += 2) {
        // Both 16-bit halves of the checksum field are skipped, so whatever they hold does not
        // change the sum. In both formats the field sits at 0x98 + 64 = 0xD8, an even offset that
        // the step of 2 reaches.
        if (i == checksumOffset || i == checksumOffset + 2) continue;
        uint32_t word = image[i];
        // With an odd length, the last byte counts as a low byte with a zero high byte; only an
        // overlay can make the length odd.
        if (i + 1 < image.size()) word |= uint32_t{image[i + 1]} << 8;
        sum += word;
        // Folding the carry back in after each addition keeps the running sum within 17 bits.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum) + static_cast<uint32_t>(image.size());
}

}  // namespace

// Returns an empty vector when the optional header comes out at another size than declared;
// otherwise it returns the complete image.
std::vector<uint8_t> TestPe::build(const TestPeOptions& o)
{
    constexpr uint32_t Code = 0x00000020, InitialisedData = 0x00000040;
    constexpr uint32_t Execute = 0x20000000, Read = 0x40000000, Write = 0x80000000u;

    // Section order matters. .text is first, because the entry point and base of code use
    // sections[0]; .rdata is second for the PE32 base of data; .rsrc, when present, is last,
    // because the resource directory uses sections.back().
    std::vector<Section> sections;
    // mov eax, exitCode; ret — the loader ends the process with the entry point's return value.
    std::vector<uint8_t> code = {0xB8};
    // The exit code goes in as a little-endian immediate: 0x102 gives B8 02 01 00 00 C3.
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(o.exitCode >> (8 * i)));
    code.push_back(0xC3);
    sections.push_back({".text", code, Code | Execute | Read});
    const std::string banner = "Korvane test program";
    sections.push_back({".rdata", std::vector<uint8_t>(banner.begin(), banner.end()), InitialisedData | Read});
    std::vector<uint8_t> data(16 + o.payloadSize);
    // Deterministic filler: byte 0 is 7, byte 1 is 138, and byte 2 is 13, because 269 is cut to 8
    // bits.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 131 + 7) ^ (i >> 8));
    sections.push_back({".data", data, InitialisedData | Read | Write});
    // Left empty here; its bytes are made inside the layout loop, once its RVA is known.
    if (o.withVersion) sections.push_back({".rsrc", {}, InitialisedData | Read});

    // 96 or 112 bytes of fixed fields plus 16 directories of 8 bytes; the size check after the
    // directories enforces this.
    const uint32_t optionalSize = o.pe32plus ? 240 : 224;
    // PE32 with three sections: 0x80 + 4 + 20 + 224 + 120 = 0x1F0, giving SizeOfHeaders 0x200 and
    // a first RVA of 0x1000. A fourth section pushes the end to 0x218, which rounds up to 0x400.
    const uint32_t headersEnd =
        PeHeaderOffset + 4 + CoffHeaderSize + optionalSize + 40 * static_cast<uint32_t>(sections.size());
    const uint32_t sizeOfHeaders = alignUp(headersEnd, FileAlignment);
    uint32_t rva = alignUp(sizeOfHeaders, SectionAlignment);
    uint32_t raw = sizeOfHeaders;
    // A 6-byte .text still takes 0x200 bytes in the file and 0x1000 in memory, so the next section
    // starts at file offset +0x200 and RVA +0x1000.
    for (auto& s : sections) {
        s.rva = rva;
        if (std::strcmp(s.name, ".rsrc") == 0) s.data = resourceSection(o, rva);
        s.rawOffset = raw;
        raw += alignUp(static_cast<uint32_t>(s.data.size()), FileAlignment);
        rva += alignUp(static_cast<uint32_t>(s.data.size()), SectionAlignment);
    }
    // The image ends at the aligned end of the last section; the overlay is not part of it.
    const uint32_t sizeOfImage = rva;
    uint32_t sizeOfCode = 0, sizeOfData = 0;
    // Uses file-aligned sizes; only sections flagged as code count towards the code size.
    for (const auto& s : sections) {
        const uint32_t rawSize = alignUp(static_cast<uint32_t>(s.data.size()), FileAlignment);
        (s.characteristics & Code ? sizeOfCode : sizeOfData) += rawSize;
    }

    std::vector<uint8_t> image;
    Bytes b(image);
    // The rest of the DOS header stays zero, except the PE header offset at 0x3C.
    b.u16(0x5A4D);  // "MZ"
    b.padTo(0x3C);
    b.u32(PeHeaderOffset);
    b.padTo(PeHeaderOffset);
    b.u32(0x00004550);  // "PE\0\0"
    b.u16(o.pe32plus ? 0x8664 : 0x014C);
    b.u16(static_cast<uint16_t>(sections.size()));
    b.u32(0x60000000);  // fixed time stamp: deterministic output
    // No COFF symbol table: its pointer and count are zero.
    b.u32(0);
    b.u32(0);
    b.u16(static_cast<uint16_t>(optionalSize));
    // Executable, relocations stripped; 32-bit machine or large-address aware.
    b.u16(o.pe32plus ? 0x0023 : 0x0103);

    // Recorded so that the bytes actually written can be checked against optionalSize.
    const size_t optionalStart = b.size();
    b.u16(o.pe32plus ? 0x020B : 0x010B);
    b.u8(2);  // linker version
    b.u8(0);
    b.u32(sizeOfCode);
    b.u32(sizeOfData);
    b.u32(0);
    // The entry point is the start of .text, so the first instruction run is the mov.
    b.u32(sections[0].rva);  // entry point
    b.u32(sections[0].rva);  // base of code
    if (o.pe32plus) {
        // PE32+ has a 64-bit image base and no base-of-data field, which is where the two layouts
        // differ in size.
        b.u64(0x140000000ull);
    } else {
        b.u32(sections[1].rva);  // base of data
        b.u32(0x00400000);
    }
    b.u32(SectionAlignment);
    b.u32(FileAlignment);
    b.u16(6);  // operating system version
    b.u16(0);
    b.u16(0);  // image version
    b.u16(0);
    b.u16(6);  // subsystem version
    b.u16(0);
    b.u32(0);
    b.u32(sizeOfImage);
    b.u32(sizeOfHeaders);
    // The field is written as zero for now and filled in after the whole image, overlay included,
    // exists.
    const size_t checksumOffset = b.size();
    b.u32(0);
    b.u16(o.gui ? 2 : 3);
    b.u16(0x8100);  // NX compatible, terminal-server aware
    if (o.pe32plus) {
        b.u64(0x100000);  // stack reserve, commit, heap reserve, commit
        b.u64(0x1000);
        b.u64(0x100000);
        b.u64(0x1000);
    } else {
        b.u32(0x100000);
        b.u32(0x1000);
        b.u32(0x100000);
        b.u32(0x1000);
    }
    b.u32(0);  // loader flags
    b.u32(DataDirectoryCount);
    // Each directory is an RVA and a size. Only the resource directory is filled, and only with a
    // version resource, in which case .rsrc is the last section.
    for (uint32_t i = 0; i < DataDirectoryCount; ++i) {
        const bool resource = i == ResourceDirectoryIndex && o.withVersion;
        b.u32(resource ? sections.back().rva : 0);
        b.u32(resource ? static_cast<uint32_t>(sections.back().data.size()) : 0);
    }
    // An empty result also makes write report failure.
    if (b.size() - optionalStart != optionalSize) return {};

    // 40 bytes per entry, matching the 40 per section counted in headersEnd.
    for (const auto& s : sections) {
        b.name8(s.name);
        // The virtual size is the unaligned data size, while the raw size is rounded up to the
        // file alignment.
        b.u32(static_cast<uint32_t>(s.data.size()));  // virtual size
        b.u32(s.rva);
        b.u32(alignUp(static_cast<uint32_t>(s.data.size()), FileAlignment));
        b.u32(s.rawOffset);
        b.u32(0);
        b.u32(0);
        b.u16(0);
        b.u16(0);
        b.u32(s.characteristics);
    }
    // Zero-fills the header area so that the first section starts at its rawOffset.
    b.padTo(sizeOfHeaders);
    for (const auto& s : sections) {
        b.padTo(s.rawOffset);
        b.raw(s.data.data(), s.data.size());
        // Padding each section to 0x200 makes the next one start at its rawOffset, and the overlay
        // start right after the last padded section.
        b.align(FileAlignment);
    }
    // The overlay is appended unaligned and belongs to no section, but it is counted in the
    // checksum, which is computed afterwards.
    b.raw(o.overlay.data(), o.overlay.size());
    putU32(image, checksumOffset, peChecksum(image, checksumOffset));
    return image;
}

bool TestPe::write(const std::string& hostPath, const TestPeOptions& options)
{
    const auto bytes = build(options);
    // An empty image counts as failure, so no file is written in that case.
    return !bytes.empty() && writeBytes(hostPath, bytes);
}

bool TestPe::writeBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    // An empty vector still creates an empty file and succeeds. fclose is checked too, because
    // buffered data can fail to reach the file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// Reads in 64 KiB chunks until fread returns 0, then uses ferror to tell a read error from end of
// file. bytes must not be null, and it is cleared only after the open succeeds.
bool TestPe::readBytes(const std::string& hostPath, std::vector<uint8_t>* bytes)
{
    FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace testsupport

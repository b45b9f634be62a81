/*
 * Reads the fixed file version from a PE file on disk. The MZ header leads to the PE header, and
 * the optional header leads to the resource data directory. The section table turns RVAs into file
 * offsets, and the resource tree is followed type, name, language to a data entry. That entry's
 * VS_VERSIONINFO block is scanned for VS_FIXEDFILEINFO. Every read goes through Reader, which
 * refuses ranges outside the file, so any truncated or malformed file ends in false.
 */
#include "PosixPeVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t ResourceTypeVersion = 16;
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
// Upper bound (1 MiB) on the version resource's size; larger data entries are refused before any
// offset arithmetic uses them.
constexpr uint32_t MaxVersionBlock = 1u << 20;

// Bounded little-endian reads; a file that cannot be opened or stat'ed keeps size 0, so every read
// fails.
class Reader {
public:
    explicit Reader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat st {};
        if (fd_ >= 0 && fstat(fd_, &st) == 0) {
            size_ = static_cast<uint64_t>(st.st_size);
        }
    }
    ~Reader()
    {
        if (fd_ >= 0) close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool bytes(uint64_t offset, void* out, size_t count) const
    {
        // offset <= size_ is checked first so size_ - offset cannot wrap, and comparing count
        // against it avoids overflowing offset + count.
        if (fd_ < 0 || offset > size_ || count > size_ - offset) {
            return false;
        }
        // A short read counts as failure.
        return pread(fd_, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    }
    // Assembled byte by byte, so the value is little-endian whatever the host's byte order.
    bool u16(uint64_t offset, uint32_t* out) const
    {
        uint8_t b[2];
        if (!bytes(offset, b, 2)) return false;
        *out = b[0] | (uint32_t{b[1]} << 8);
        return true;
    }
    bool u32(uint64_t offset, uint32_t* out) const
    {
        uint8_t b[4];
        if (!bytes(offset, b, 4)) return false;
        *out = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        return true;
    }

private:
    int fd_;
    uint64_t size_ = 0;
};

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The first section whose range holds the RVA decides, and all `length` bytes must lie in its raw
// data. Example: a section at 0x1000, virtual size 0x200, raw size 0x400, raw data at 0x600; rva
// 0x1100 with length 16 gives 0x700, while rva 0x1500 matches nothing.
bool rvaToOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t length, uint64_t* offset)
{
    for (const Section& s : sections) {
        const uint32_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) {
            const uint32_t inside = rva - s.virtualAddress;
            if (inside > s.rawSize || length > s.rawSize - inside) {
                return false;
            }
            *offset = uint64_t{s.rawOffset} + inside;
            return true;
        }
    }
    return false;
}

// The entry of a resource directory: by id, or the first one when `id` is 0. Gives the entry's
// offset field.
bool findEntry(const Reader& file, uint64_t directory, uint32_t id, uint32_t* target)
{
    // The directory header holds the named count at +12 and the id count at +14; 8-byte entries
    // start at +16.
    uint32_t named = 0;
    uint32_t ids = 0;
    if (!file.u16(directory + 12, &named) || !file.u16(directory + 14, &ids)) {
        return false;
    }
    const uint64_t entries = directory + 16;
    const uint32_t count = named + ids;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t name = 0;
        uint32_t offset = 0;
        if (!file.u32(entries + 8ull * i, &name) || !file.u32(entries + 8ull * i + 4, &offset)) {
            return false;
        }
        // Named entries come first, so only those from index `named` on are compared, and only
        // when the high bit shows an integer id.
        if (id == 0 || (i >= named && (name & 0x80000000u) == 0 && name == id)) {
            *target = offset;
            return true;
        }
    }
    return false;
}

}  // namespace

bool PosixPeVersion::read(const std::string& hostPath, FileVersion* version)
{
    const Reader file(hostPath);
    uint32_t magic = 0;
    uint32_t peOffset = 0;
    if (!file.u16(0, &magic) || magic != 0x5A4D || !file.u32(0x3C, &peOffset)) {
        return false;
    }
    uint32_t signature = 0;
    if (!file.u32(peOffset, &signature) || signature != 0x00004550) {
        return false;
    }
    // The COFF header follows the 4-byte signature; the optional header starts 20 bytes in.
    const uint64_t coff = uint64_t{peOffset} + 4;
    uint32_t sectionCount = 0;
    uint32_t optionalSize = 0;
    if (!file.u16(coff + 2, &sectionCount) || !file.u16(coff + 16, &optionalSize)) {
        return false;
    }
    const uint64_t optional = coff + 20;
    uint32_t optionalMagic = 0;
    if (!file.u16(optional, &optionalMagic)) {
        return false;
    }
    uint64_t directoryCountAt = 0;
    // PE32 and PE32+ keep the data-directory count at different offsets.
    if (optionalMagic == 0x10B) {
        directoryCountAt = optional + 92;
    } else if (optionalMagic == 0x20B) {
        directoryCountAt = optional + 108;
    } else {
        return false;
    }
    uint32_t directoryCount = 0;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    // After the 4-byte count come 8-byte (RVA, size) entries; the resource directory is index 2.
    const uint64_t resourceEntry = directoryCountAt + 4 + 2 * 8;
    // Fewer than 3 directories means no resource entry; the entry must also lie within the
    // optional header's stated size.
    if (!file.u32(directoryCountAt, &directoryCount) || directoryCount < 3 ||
        resourceEntry + 8 > optional + optionalSize || !file.u32(resourceEntry, &resourceRva) ||
        !file.u32(resourceEntry + 4, &resourceSize) || resourceRva == 0) {
        return false;
    }

    std::vector<Section> sections;
    // Section headers are 40 bytes each and follow the optional header.
    const uint64_t table = optional + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = table + 40ull * i;
        Section s{};
        if (!file.u32(at + 8, &s.virtualSize) || !file.u32(at + 12, &s.virtualAddress) ||
            !file.u32(at + 16, &s.rawSize) || !file.u32(at + 20, &s.rawOffset)) {
            return false;
        }
        sections.push_back(s);
    }

    uint64_t resources = 0;
    if (!rvaToOffset(sections, resourceRva, 16, &resources)) {
        return false;
    }
    // Type, name, language: two levels of directories, then the data entry.
    uint32_t entry = 0;
    // A set high bit marks a subdirectory; the low 31 bits are an offset from the resource
    // section's start, not an RVA.
    if (!findEntry(file, resources, ResourceTypeVersion, &entry) || (entry & 0x80000000u) == 0) {
        return false;
    }
    const uint64_t names = resources + (entry & 0x7FFFFFFFu);
    if (!findEntry(file, names, 0, &entry) || (entry & 0x80000000u) == 0) {
        return false;
    }
    const uint64_t languages = resources + (entry & 0x7FFFFFFFu);
    if (!findEntry(file, languages, 0, &entry) || (entry & 0x80000000u) != 0) {
        return false;
    }
    // The data entry's RVA is image-relative, so it is mapped again with the whole size, which
    // keeps `end` inside raw data.
    const uint64_t dataEntry = resources + entry;
    uint32_t dataRva = 0;
    uint32_t dataSize = 0;
    if (!file.u32(dataEntry, &dataRva) || !file.u32(dataEntry + 4, &dataSize) || dataSize > MaxVersionBlock) {
        return false;
    }
    uint64_t block = 0;
    if (!rvaToOffset(sections, dataRva, dataSize, &block)) {
        return false;
    }

    // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO", padding to 32 bits,
    // then VS_FIXEDFILEINFO.
    uint32_t valueLength = 0;
    // A value length below 52 cannot hold a VS_FIXEDFILEINFO.
    if (dataSize < 6 || !file.u16(block + 2, &valueLength) || valueLength < 52) {
        return false;
    }
    uint64_t at = block + 6;
    const uint64_t end = block + dataSize;
    for (;;) {
        uint32_t unit = 0;
        if (at + 2 > end || !file.u16(at, &unit)) {
            return false;
        }
        at += 2;
        if (unit == 0) {
            break;
        }
    }
    // Rounds up to 4 counted from the block's start: the 16-unit key "VS_VERSION_INFO" plus
    // terminator ends at block + 38, giving block + 40.
    at = block + ((at - block + 3) & ~uint64_t{3});
    uint32_t fixedSignature = 0;
    if (at + 52 > end || !file.u32(at, &fixedSignature) || fixedSignature != FixedInfoSignature) {
        return false;
    }
    // The file version's high and low halves sit after the signature and structure version.
    return file.u32(at + 8, &version->mostSignificant) && file.u32(at + 12, &version->leastSignificant);
}

}  // namespace platform

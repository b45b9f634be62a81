/*
 * Reads a zip archive straight from a block of memory through minizip, whose I/O callbacks here
 * serve every byte from that block and refuse writes and out-of-range seeks. Open walks the
 * central directory once, bounding the entry count by the byte count. It fills a map from
 * normalised names to minizip file positions and a list of the stored names. Read jumps to a saved
 * position, checks the size limit, inflates the entry in chunks and lets minizip's close report a
 * CRC mismatch. Because all reads share one minizip handle, Read holds the Impl mutex, while
 * Contains and EntryNames use only data fixed by Open.
 */
#include "uikit/Archive.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <minizip/unzip.h>

namespace uikit {

namespace {

// minizip reads through these callbacks; every handle gets its own position over the shared bytes.
struct MemoryBytes {
    // Not owned. It points into Impl::owned for OpenCopy and into the caller's bytes for
    // OpenStatic.
    const std::uint8_t* data;
    std::uint64_t size;
};

// One per handle that minizip opens, with pos as that handle's read offset; CloseMemory deletes
// it.
struct MemoryStream {
    const MemoryBytes* bytes;
    std::uint64_t pos;
};

// Only read mode is allowed. opaque is the Impl's MemoryBytes set in Open, and the file name
// minizip passes is ignored.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;  // read-only
    return new MemoryStream{static_cast<const MemoryBytes*>(opaque), 0};
}

// Copies up to size bytes from pos and advances. With 100 bytes, pos 90 and size 64, it copies 10;
// at or past the end it returns 0, which minizip sees as a short read.
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    if (s->pos >= s->bytes->size) return 0;
    std::uint64_t left = s->bytes->size - s->pos;
    uLong n = static_cast<uLong>(std::min<std::uint64_t>(left, size));
    std::memcpy(buf, s->bytes->data + s->pos, n);
    s->pos += n;
    return n;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->pos;
}

// The new position is base plus offset, where base is 0, the current position or the size, and it
// may equal the size but not exceed it. With 1000 bytes, SEEK_END with offset 0 gives 1000, but
// SEEK_CUR from 900 with offset 200 returns -1. Checking offset first keeps size - offset from
// wrapping.
long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->bytes->size; break;
    default: return -1;
    }
    // Offsets past the end are refused: a damaged directory must not move us outside the bytes.
    if (offset > s->bytes->size || base > s->bytes->size - offset) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

// Reports no stream error; failures reach minizip instead as short reads or a -1 from a seek.
int ZCALLBACK ErrorMemory(voidpf, voidpf)
{
    return 0;
}

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

}  // namespace

// owned is empty for OpenStatic. funcs.opaque points at `bytes` inside this Impl, which stays at
// one address because the Archive holds it through a unique_ptr.
struct Archive::Impl {
    std::vector<std::uint8_t> owned;
    MemoryBytes bytes{nullptr, 0};
    zlib_filefunc64_def funcs{};
    unzFile zip = nullptr;
    std::unordered_map<std::string, unz64_file_pos> index;
    mutable std::mutex mutex;  // one minizip handle, one reader at a time

    ~Impl()
    {
        if (zip) unzClose(zip);
    }
};

Archive::Archive() : impl_(new Impl) {}

Archive::~Archive() = default;

std::shared_ptr<const Archive> Archive::OpenStatic(const void* data, std::size_t size, std::string* error)
{
    std::shared_ptr<Archive> archive(new Archive);
    if (!archive->Open(static_cast<const std::uint8_t*>(data), size, error)) return nullptr;
    return archive;
}

std::shared_ptr<const Archive> Archive::OpenCopy(std::vector<std::uint8_t> bytes, std::string* error)
{
    std::shared_ptr<Archive> archive(new Archive);
    // The bytes are moved in before Open, and owned is not changed afterwards, so the data pointer
    // handed to minizip stays valid.
    archive->impl_->owned = std::move(bytes);
    const auto& owned = archive->impl_->owned;
    if (!archive->Open(owned.data(), owned.size(), error)) return nullptr;
    return archive;
}

bool Archive::Open(const std::uint8_t* data, std::size_t size, std::string* error)
{
    if (!data || size < 22) {  // shorter than an end-of-directory record
        SetError(error, "not a zip archive (" + std::to_string(size) + " bytes)");
        return false;
    }
    Impl& d = *impl_;
    d.bytes = {data, size};
    d.funcs.zopen64_file = OpenMemory;
    d.funcs.zread_file = ReadMemory;
    d.funcs.zwrite_file = WriteMemory;
    d.funcs.ztell64_file = TellMemory;
    d.funcs.zseek64_file = SeekMemory;
    d.funcs.zclose_file = CloseMemory;
    d.funcs.zerror_file = ErrorMemory;
    // OpenMemory gives each stream this pointer; the "memory" name below is only passed through
    // and ignored.
    d.funcs.opaque = &d.bytes;
    d.zip = unzOpen2_64("memory", &d.funcs);
    if (!d.zip) {
        SetError(error, "not a zip archive: no readable central directory");
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(d.zip, &global) != UNZ_OK) {
        SetError(error, "damaged zip archive: global information unreadable");
        return false;
    }
    int rc = unzGoToFirstFile(d.zip);
    std::uint64_t seen = 0;
    while (rc == UNZ_OK) {
        // The entry count is bounded by the bytes: a directory record takes at least 46 of them.
        if (++seen > size / 46 + 1) {
            SetError(error, "damaged zip archive: more entries than bytes");
            return false;
        }
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(d.zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            SetError(error, "damaged zip archive: entry information unreadable");
            return false;
        }
        // Forcing the last byte to NUL cuts a name that fills the buffer to 1023 bytes instead of
        // reading past it.
        name[sizeof(name) - 1] = '\0';
        std::string stored(name, strnlen(name, sizeof(name)));
        // Empty names and names ending in a separator (folders) are neither indexed nor listed.
        if (!stored.empty() && stored.back() != '/' && stored.back() != '\\') {
            unz64_file_pos pos{};
            if (unzGetFilePos64(d.zip, &pos) != UNZ_OK) {
                SetError(error, "damaged zip archive: entry position unreadable");
                return false;
            }
            std::string key = NormalizeName(stored);
            // When two stored names normalise alike, such as "Skin/A.png" and "skin\a.png", only
            // the first is indexed and listed.
            if (d.index.emplace(key, pos).second) names_.push_back(stored);
        }
        rc = unzGoToNextFile(d.zip);
    }
    // The walk counts as complete only when minizip reports the end of the list; any other code
    // means the directory broke off part way.
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        SetError(error, "damaged zip archive: central directory ends early");
        return false;
    }
    return true;
}

bool Archive::Contains(const std::wstring& path) const
{
    return impl_->index.count(NormalizeName(path)) != 0;
}

bool Archive::Read(const std::wstring& path, std::vector<std::uint8_t>& out, std::string* error) const
{
    out.clear();
    std::string key = NormalizeName(path);
    // The lookup needs no lock because the index is not changed after Open.
    auto it = impl_->index.find(key);
    if (it == impl_->index.end()) {
        SetError(error, "no entry \"" + key + "\" in the archive");
        return false;
    }
    // The lock covers every step, because go-to, open, read and close all move the one shared
    // handle.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    unzFile zip = impl_->zip;
    unz64_file_pos pos = it->second;
    unz_file_info64 info{};
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        SetError(error, "damaged entry \"" + key + "\"");
        return false;
    }
    // The size comes from the directory and is checked before resize, so damaged metadata cannot
    // allocate more than 64 MiB.
    if (info.uncompressed_size > MaxEntrySize) {
        SetError(error, "entry \"" + key + "\" is too large (" + std::to_string(info.uncompressed_size) + " bytes)");
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        SetError(error, "entry \"" + key + "\" cannot be opened (damaged or unsupported method)");
        return false;
    }
    const std::size_t expected = static_cast<std::size_t>(info.uncompressed_size);
    out.resize(expected);
    std::size_t total = 0;
    bool ok = true;
    // Reads in chunks of at most 1 MiB, because unzReadCurrentFile takes an unsigned count and
    // returns an int; a 2.5 MiB entry takes 1, 1 and 0.5 MiB. An n of 0 or less before the
    // expected size means an error or data that ended early.
    while (total < expected) {
        int n = unzReadCurrentFile(zip, out.data() + total,
                                   static_cast<unsigned>(std::min<std::size_t>(expected - total, 1u << 20)));
        if (n <= 0) {
            ok = false;
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    if (ok) {
        // More data than the directory promised is damage as well.
        unsigned char extra = 0;
        if (unzReadCurrentFile(zip, &extra, 1) != 0) ok = false;
    }
    int closeRc = unzCloseCurrentFile(zip);  // reports a CRC mismatch once everything was read
    // out is emptied so a failed read never returns partial data, and a CRC mismatch gets its own
    // message.
    if (!ok || closeRc != UNZ_OK) {
        out.clear();
        SetError(error, closeRc == UNZ_CRCERROR ? "entry \"" + key + "\" fails its CRC check"
                                                : "entry \"" + key + "\" is damaged or truncated");
        return false;
    }
    return true;
}

// Turns '\' into '/', lower-cases only ASCII A–Z, and drops leading and repeated separators while
// keeping a trailing one. For example, "\Skin//Img\A.PNG" becomes "skin/img/a.png".
std::string Archive::NormalizeName(const std::string& utf8Path)
{
    std::string out;
    out.reserve(utf8Path.size());
    for (char c : utf8Path) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/' && (out.empty() || out.back() == '/')) continue;  // no leading or doubled separators
        out.push_back(c);
    }
    return out;
}

// With 16-bit wchar_t, a high surrogate followed by a low one is joined into one code point, and a
// lone surrogate is encoded as three bytes as it stands. With 32-bit wchar_t, values from 0x10000
// go straight to the four-byte branch.
std::string Archive::NormalizeName(const std::wstring& path)
{
    // UTF-8 of the path; names of the skin are ASCII, others still compare byte for byte.
    std::string utf8;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(path[i]);
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp < 0xDC00 && i + 1 < path.size()) {
            std::uint32_t lo = static_cast<std::uint32_t>(path[i + 1]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // D800 followed by DC00 gives 0x10000 + 0 + 0 = 0x10000, which is written as the
                // bytes F0 90 80 80.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return NormalizeName(utf8);
}

}  // namespace uikit

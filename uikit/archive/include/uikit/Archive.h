// A zip archive held in memory (the skin archive). Entry names are matched with '/' and '\'
// equivalent and without regard to ASCII letter case. Reads are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class Archive {
public:
    static constexpr std::size_t MaxEntrySize = 64u * 1024u * 1024u;  // larger entries are refused

    // Opens a zip over bytes the caller keeps alive for the archive's lifetime (an embedded blob, a
    // resource). nullptr with a one-line reason in `error` when the bytes are not a readable zip.
    static std::shared_ptr<const Archive> OpenStatic(const void* data, std::size_t size, std::string* error = nullptr);
    // Same over a copy of the bytes.
    static std::shared_ptr<const Archive> OpenCopy(std::vector<std::uint8_t> bytes, std::string* error = nullptr);

    ~Archive();

    // Entry names as stored (folders excluded), in archive order.
    const std::vector<std::string>& EntryNames() const { return names_; }
    bool Contains(const std::wstring& path) const;
    // Reads a whole entry. false with a reason for a missing entry, a damaged one (CRC, truncated
    // data, unsupported method) or one above MaxEntrySize; never crashes on a damaged archive.
    bool Read(const std::wstring& path, std::vector<std::uint8_t>& out, std::string* error = nullptr) const;

    // The name as the archive compares it: '\' to '/', ASCII letters lower case, no leading '/'.
    static std::string NormalizeName(const std::wstring& path);
    static std::string NormalizeName(const std::string& utf8Path);

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

private:
    Archive();
    bool Open(const std::uint8_t* data, std::size_t size, std::string* error);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> names_;
};

}  // namespace uikit

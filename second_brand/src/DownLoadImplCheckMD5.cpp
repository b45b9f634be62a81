// The second brand's MD5 check: the system's MD5 over the file, then the resume marker beside it
// (the version, "###" and the digest), which tells the next run whether the file may stay.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <easylogging++.h>

#include "src/DownLoadImpl.h"
#include "src/FileOpenError.h"
#include "src/FuntionImpl.h"
#include "platform/codepage.h"
#include "platform/crypto.h"
#include "platform/files.h"

namespace {

// The file is hashed in pieces of this size, so a download of any size needs no more memory.
constexpr std::size_t HashPieceBytes = std::size_t{1} << 20;
constexpr const wchar_t* MarkerSuffix = L".db";
constexpr const char* MarkerSeparator = "###";

std::string ansi(const std::wstring& text)
{
    return platform::wideToMultiByte(text, platform::CodePageAnsi);
}

std::string hexDigest(const std::uint8_t digest[platform::Md5DigestBytes])
{
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < platform::Md5DigestBytes; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Beside the marker, flushed, then renamed over it: a crash leaves the old marker or the new one,
// never one that names a digest the file does not have. A marker that cannot be written is skipped.
void writeMarker(const std::wstring& markerPath, const std::string& content)
{
    platform::FileSystem& files = platform::fileSystem();
    const std::wstring temporary = markerPath + L".tmp";
    {
        platform::UniqueFile file(files.openFile(temporary, "wb+"));
        if (!file) return;
        const bool written = std::fwrite(content.data(), 1, content.size(), file.get()) == content.size() &&
                             files.flushToDisk(file.get());
        if (!written) {
            file.reset();
            files.deleteFile(temporary);
            return;
        }
    }
    if (!files.replaceFile(temporary, markerPath)) files.deleteFile(temporary);
}

}  // namespace

int CDownLoadImpl::checkMD5(std::wstring path, std::wstring md5, std::wstring md5Extra, std::wstring version)
{
    platform::FileSystem& files = platform::fileSystem();
    errno = 0;
    platform::UniqueFile file(files.openFile(path, "rb"));
    if (!file) {
        LOG(INFO) << " [Error] : Error opening file " << ansi(path) << " ErrorCode " << fileOpenError(errno, path);
        return 0;
    }

    uint64_t size = 0;
    files.fileSize(path, &size);
    LOG(INFO) << " checkMD5 ok1: " << size << " , " << (size >> 32);

    std::vector<char> buffer;
    try {
        buffer.resize(HashPieceBytes);
    } catch (const std::bad_alloc& e) {
        LOG(INFO) << " checkMD5 ex2: " << e.what();
        return 0;
    }
    LOG(INFO) << " checkMD5 ok2: ";
    LOG(INFO) << " checkMD5 ok3: ";

    platform::Md5Start start = platform::crypto().beginMd5();
    if (start.contextError != platform::err::Success) {
        LOG(INFO) << " CryptAcquireContext failed: " << start.contextError;
        return 0;
    }
    if (!start.hash) return 0;
    platform::Md5Hash& hash = *start.hash;

    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got == 0) break;
        const platform::Win32Error hashed = hash.hashData(buffer.data(), got);
        if (hashed != platform::err::Success) {
            std::printf("CryptHashData failed: %d\n", static_cast<int>(hashed));
            return 0;
        }
    }
    if (std::ferror(file.get())) {
        std::printf("ReadFile failed: %d\n", static_cast<int>(platform::lastFileError()));
        return 0;
    }

    std::uint8_t digest[platform::Md5DigestBytes] = {};
    const platform::Win32Error valued = hash.hashValue(digest);
    if (valued != platform::err::Success) LOG(INFO) << " CryptGetHashParam failed: " << valued;
    start.hash.reset();
    file.reset();

    const std::string digestText = hexDigest(digest);
    const std::wstring wideDigest = platform::multiByteToWide(digestText, platform::CodePageAnsi);
    LOG(INFO) << " MD5 hash of file " << ansi(path) << " is " << digestText;
    LOG(INFO) << " Version of file " << ansi(path) << " is " << FuntionImpl::GetFileVersion(path.c_str());

    writeMarker(path + MarkerSuffix, ansi(version) + MarkerSeparator + digestText);

    if (wideDigest == md5) return 1;
    if (wideDigest == md5Extra) return 1;
    return 0;
}

// The first brand's MD5 check: the program's own MD5 over the file, compared with the two values.
#include <cerrno>
#include <cstdio>
#include <vector>

#include <easylogging++.h>

#include "src/DownLoadImpl.h"
#include "src/FileOpenError.h"
#include "src/MD5.h"
#include "platform/codepage.h"
#include "platform/files.h"

int CDownLoadImpl::checkMD5(std::wstring path, std::wstring md5, std::wstring md5Extra, std::wstring /*fourth*/)
{
    platform::FileSystem& files = platform::fileSystem();
    {
        errno = 0;
        platform::UniqueFile opened(files.openFile(path, "rb"));
        if (!opened) {
            LOG(INFO) << " [Error] : Error opening file " << platform::wideToMultiByte(path, platform::CodePageAnsi)
                      << " ErrorCode " << fileOpenError(errno, path);
            return 0;
        }
    }
    uint64_t size = 0;
    const bool sized = files.fileSize(path, &size);

    // Opened again by its name in the ANSI code page, as the C library sees it.
    const std::wstring ansiPath =
        platform::multiByteToWide(platform::wideToMultiByte(path, platform::CodePageAnsi), platform::CodePageAnsi);
    platform::UniqueFile stream(files.openFile(ansiPath, "rb"));
    if (!stream) return 0;
    if (!sized) return 0;

    MD5 md5State;
    std::vector<char> buffer(1 << 20);
    uint64_t left = size;
    while (left > 0) {
        const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        const size_t got = std::fread(buffer.data(), 1, want, stream.get());
        if (got == 0) break;
        md5State.update(buffer.data(), got);
        left -= got;
    }
    stream.reset();

    const std::wstring digest = platform::multiByteToWide(md5State.hexFinal(), platform::CodePageAnsi);
    if (digest == md5) return 1;
    if (digest == md5Extra) return 1;
    return 0;
}

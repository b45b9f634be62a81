/*
 * Opens the output file of one download and starts its workers, each writing into that one file
 * under the pool's write mutex. It also syncs the file to the disk and cuts it to the probed
 * length. flushFile and cutFile return false until CreateThreads has opened the file.
 */
#include "src/CDownloadThreadManager.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include <easylogging++.h>

#include "src/CDownloadThread.h"
#include "platform/codepage.h"

CDownloadThreadManager::CDownloadThreadManager(const char* localPath) : localPath_(localPath ? localPath : "") {}

CDownloadThreadManager::~CDownloadThreadManager()
{
    QuitAll();
}

std::wstring CDownloadThreadManager::widePath() const
{
    return platform::multiByteToWide(localPath_, platform::CodePageAnsi);
}

int CDownloadThreadManager::FileExists()
{
    // Opened for reading only to learn whether the file exists; the handle closes at the end of
    // the scope.
    platform::UniqueFile probe(platform::fileSystem().openFile(widePath(), "rb"));
    return probe ? 1 : 0;
}

int CDownloadThreadManager::CreateThreads(int count)
{
    // "rb+" keeps an existing file's bytes so a resumed download goes on over them; "wb+" is used
    // only when none exists.
    const char* mode = FileExists() ? "rb+" : "wb+";
    // Cleared so the errno logged below is the open's own.
    errno = 0;
    file_.reset(platform::fileSystem().openFile(widePath(), mode));
    if (!file_) {
        const int error = errno;
        LOG(INFO) << " [Error]: "
                  << "cannot open the download file " << localPath_ << ": error " << error << ", "
                  << std::generic_category().message(error);
        return 0;
    }
    // Unbuffered: a block counts as downloaded once fwrite returns, so it must be in the file then.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);

    std::vector<std::unique_ptr<CThread>> workers;
    for (int i = 0; i < count; ++i)
        workers.push_back(
            std::make_unique<CDownloadThread>(writeMutex(), runFinished(), file_.get(), &remote_, &writeError_));
    return AddStartedThreads(std::move(workers));
}

bool CDownloadThreadManager::flushFile()
{
    if (!file_) return false;
    // Not under the write mutex: the stream is unbuffered, so this only syncs the file, and the
    // workers keep writing meanwhile.
    return platform::fileSystem().flushToDisk(file_.get());
}

bool CDownloadThreadManager::cutFile(int64_t length)
{
    if (!file_ || length < 0) return false;
    // Held so no worker writes while the file's end moves.
    std::lock_guard<std::mutex> lock(*writeMutex());
    return platform::fileSystem().truncate(file_.get(), static_cast<uint64_t>(length)) &&
           platform::fileSystem().flushToDisk(file_.get());
}

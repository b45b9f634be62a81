#include "CDownloadThreadManager.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include <easylogging++.h>

#include "CDownloadThread.h"
#include "platform/codepage.h"

CDownloadThreadManager::CDownloadThreadManager(const char* localPath) : m_localPath(localPath ? localPath : "") {}

CDownloadThreadManager::~CDownloadThreadManager()
{
    QuitAll();
}

std::wstring CDownloadThreadManager::widePath() const
{
    return platform::multiByteToWide(m_localPath, platform::CodePageAnsi);
}

int CDownloadThreadManager::FileExists()
{
    platform::UniqueFile probe(platform::fileSystem().openFile(widePath(), "rb"));
    return probe ? 1 : 0;
}

int CDownloadThreadManager::CreateThreads(int count)
{
    const char* mode = FileExists() ? "rb+" : "wb+";
    errno = 0;
    m_file.reset(platform::fileSystem().openFile(widePath(), mode));
    if (!m_file) {
        const int error = errno;
        LOG(INFO) << " [Error]: " << "cannot open the download file " << m_localPath << ": error " << error << ", "
                  << std::generic_category().message(error);
        return 0;
    }
    // Unbuffered: a block counts as downloaded once fwrite returns, so it must be in the file then.
    std::setvbuf(m_file.get(), nullptr, _IONBF, 0);

    std::vector<std::unique_ptr<CThread>> workers;
    for (int i = 0; i < count; ++i)
        workers.push_back(std::make_unique<CDownloadThread>(writeMutex(), runFinished(), m_file.get(), &m_contentLength));
    return AddStartedThreads(std::move(workers));
}

bool CDownloadThreadManager::flushFile()
{
    if (!m_file) return false;
    // Not under the write mutex: the stream is unbuffered, so this only syncs the file, and the
    // workers keep writing meanwhile.
    return platform::fileSystem().flushToDisk(m_file.get());
}

bool CDownloadThreadManager::cutFile(int64_t length)
{
    if (!m_file || length < 0) return false;
    std::lock_guard<std::mutex> lock(*writeMutex());
    return platform::fileSystem().truncate(m_file.get(), static_cast<uint64_t>(length)) &&
           platform::fileSystem().flushToDisk(m_file.get());
}

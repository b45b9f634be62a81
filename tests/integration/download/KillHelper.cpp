// Downloads one file with the driver: download_kill_helper URL LOCAL_PATH. Exit 0 when complete,
// 10 + |result| otherwise. The kill test ends it at random moments and starts it again.
#include <string>

#include "src/DownLoadImpl.h"
#include "DownloadTestWorld.h"
#include "platform/codepage.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    dltest::startEventSink();
    const std::wstring url = platform::multiByteToWide(argv[1], platform::CodePageAnsi);
    const std::wstring local = platform::multiByteToWide(argv[2], platform::CodePageAnsi);
    CDownLoadImpl impl;
    const int result = impl.SuperDownloadFile(url.c_str(), local.c_str(), L"");
    dltest::stopEventSink();
    return result == DownloadComplete ? 0 : 10 - result;
}

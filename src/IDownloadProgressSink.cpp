#include "IDownloadProgressSink.h"

std::atomic<IDownloadProgressSink*> InstallMainWndPtr{nullptr};

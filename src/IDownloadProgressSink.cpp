/*
 * Defines InstallMainWndPtr, null until the install thread sets it.
 */
#include "src/IDownloadProgressSink.h"

std::atomic<IDownloadProgressSink*> InstallMainWndPtr{nullptr};

// What the length probe saw of the remote file, shared by the workers of one download.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/HttpResponse.h"

struct RemoteFile {
    std::atomic<int64_t> length{0};
    // The version the ranges must come from; empty when the server names none, or once the
    // download goes on without checking it. Changed only while no worker runs.
    http::FileVersion version;
    // Set by a worker whose answer came from another version, until the scheduler has answered it.
    std::atomic<bool> changed{false};
};

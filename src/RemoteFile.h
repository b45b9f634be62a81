// What the length probe saw of the remote file, shared by the workers of one download.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct RemoteFile {
    std::atomic<int64_t> length{0};
    // Names the version the ranges must come from: a strong ETag, else a Last-Modified date; empty
    // when the server sent neither. Changed only while no worker runs.
    std::string validator;
    // Set by a worker whose answer came from another version: the download must start again.
    std::atomic<bool> changed{false};
};

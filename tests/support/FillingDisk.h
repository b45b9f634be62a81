// A volume that fills up: the file system in force when it is made, except that writes through it
// fail with a full disk once `room` bytes have gone to the disk (the write that crosses the edge
// writes what still fits).
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "ForwardingFileSystem.h"

namespace testsupport {

class FillingDisk : public ForwardingFileSystem {
public:
    explicit FillingDisk(uint64_t room) : room_(room) {}

    void setRoom(uint64_t room)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        room_ = room;
    }
    // Writes refused for want of room so far.
    int refused() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return refused_;
    }

    size_t write(FILE* file, const void* data, size_t size, platform::Win32Error* error) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t fits = static_cast<size_t>(std::min<uint64_t>(size, room_));
        const size_t written = fits > 0 ? real().write(file, data, fits, error) : 0;
        room_ -= written;
        if (written < size && fits == size) return written;  // the real disk's own failure
        if (written < size) {
            *error = platform::err::DiskFull;
            ++refused_;
        }
        return written;
    }

private:
    mutable std::mutex mutex_;
    uint64_t room_;
    int refused_ = 0;
};

}  // namespace testsupport

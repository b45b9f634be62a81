// Ending the process from inside a window or a worker, away from main's return.
#pragma once

#include "platform/service.h"

namespace platform {

class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    // exit(): the exit handlers run first (the event reporter's bounded stop, open log files), then
    // the process ends with `code`. Only a replacement installed by a test returns.
    virtual void exit(int code) = 0;
};

inline ProcessExit& processExit()
{
    return Service<ProcessExit>::get();
}

}  // namespace platform

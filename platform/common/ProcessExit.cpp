#include <cstdlib>

#include "platform/exit.h"

namespace platform {

namespace {

// The C runtime's exit is the same call in both builds: on Windows it ends in ExitProcess once
// the handlers have run.
class RuntimeProcessExit : public ProcessExit {
public:
    void exit(int code) override { std::exit(code); }
};

}  // namespace

template <>
ProcessExit& defaultService<ProcessExit>()
{
    return processLifetime<RuntimeProcessExit>();
}

}  // namespace platform

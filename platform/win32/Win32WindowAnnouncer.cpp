// Windows knows its top-level windows by class already: nothing to announce.
#include "platform/toplevel.h"

namespace platform {

namespace {

class Win32WindowAnnouncer final : public WindowAnnouncer {
public:
    std::unique_ptr<WindowAnnouncement> announce(const std::wstring&, std::function<void()>) override
    {
        return nullptr;
    }
};

}  // namespace

template <>
WindowAnnouncer& defaultService<WindowAnnouncer>()
{
    return processLifetime<Win32WindowAnnouncer>();
}

}  // namespace platform

// Linux: the terminal is the console and there is no COM to prepare.
#include "platform/startup.h"

namespace platform {

void openDebugConsole() {}

HResult comInitialize()
{
    return hr::Ok;
}

void comUninitialize() {}

HResult comInitializeApartment()
{
    return hr::Ok;
}

}  // namespace platform

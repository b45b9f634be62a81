#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "platform/startup.h"

namespace platform {

void openDebugConsole()
{
    if (!::AllocConsole()) return;
    // Reopening the C run-time's stream on the console device is enough for printf and for the
    // run log's console copy; unbuffered so lines show as they are written.
    if (std::freopen("conout$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

HResult comInitialize()
{
    return ::CoInitialize(nullptr);
}

void comUninitialize()
{
    ::CoUninitialize();
}

HResult comInitializeApartment()
{
    return ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace platform

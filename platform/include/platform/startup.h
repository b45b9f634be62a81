// What a GUI program's start needs from the system: a console on request and COM on its UI thread.
#pragma once

#include "platform/errors.h"

namespace platform {

// AllocConsole, then the C run-time's standard output goes to it ("conout$"). Nothing where the
// process already has a terminal.
void openDebugConsole();

// CoInitialize(nullptr) / CoUninitialize on the calling thread. Systems without COM answer Ok.
HResult comInitialize();
void comUninitialize();
// CoInitializeEx, apartment-threaded without OLE1 DDE. RPC_E_CHANGED_MODE is returned as it comes.
HResult comInitializeApartment();
constexpr HResult RpcChangedMode = static_cast<HResult>(0x80010106);
constexpr HResult SFalse = 1;

}  // namespace platform

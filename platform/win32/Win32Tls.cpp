#include "platform/tls.h"

namespace platform {

// Roots added with Trust::addTrustedRoot go into the system store, which libcurl reads itself.
TlsRoots tlsRoots()
{
    TlsRoots roots;
    roots.nativeStore = true;
    return roots;
}

bool installTlsRoots(void*)
{
    return false;
}

}  // namespace platform

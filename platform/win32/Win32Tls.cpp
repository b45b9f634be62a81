#include "platform/tls.h"

namespace platform {

// Roots added with Trust::addTrustedRoot go into the system store, which libcurl reads itself.
TlsRoots tlsRoots()
{
    TlsRoots roots;
    roots.nativeStore = true;
    return roots;
}

}  // namespace platform

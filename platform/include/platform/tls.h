// The roots that TLS clients built on libcurl verify their peers against.
#pragma once

#include <string>

namespace platform {

struct TlsRoots {
    // Trust the system's certificate store through libcurl (CURLSSLOPT_NATIVE_CA): Windows, where
    // an added root goes into that store.
    bool nativeStore = false;
    // Non-empty: the whole PEM bundle to trust instead of libcurl's default file (CURLOPT_CAINFO_BLOB):
    // the system's roots and the roots added to the trust store. Empty: libcurl's default roots.
    std::string caBundlePem;
};

// Read at each call, so roots that another process added count at once.
TlsRoots tlsRoots();

}  // namespace platform

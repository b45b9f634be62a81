// The roots that TLS clients built on libcurl verify their peers against.
#pragma once

namespace platform {

struct TlsRoots {
    // Trust the system's certificate store through libcurl (CURLSSLOPT_NATIVE_CA): Windows, where
    // an added root goes into that store. Otherwise the roots come from installTlsRoots.
    bool nativeStore = false;
};

TlsRoots tlsRoots();

// Makes an OpenSSL SSL_CTX (passed as void*) trust the system's roots and the roots added to the trust
// store, and nothing else. The roots are parsed once per process and shared by every context; a change
// in the trust folder (a root another process added) is seen at the next call. False when there is no
// such store here (nativeStore) or it could not be made.
bool installTlsRoots(void* sslContext);

}  // namespace platform

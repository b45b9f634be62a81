// Authenticode verification of a PE file with WinVerifyTrust's result codes.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

struct TrustVerdict {
    HResult result = hr::TrustNoSignature;  // 0: signature valid and the whole chain trusted
    Win32Error lastError = 0;               // GetLastError after the verification (as HRESULT bits)
    std::wstring signerName;                // subject common name of the signing certificate, when one was read
    std::wstring signerOrganization;        // subject organisation (O) of the same certificate
};

class Trust {
public:
    virtual ~Trust() = default;
    // Verifies the embedded signature: the Authenticode digest of the file, the PKCS#7 signature,
    // and the signer's chain up to a trusted root; no revocation checks.
    virtual TrustVerdict verifyFile(const std::wstring& path) = 0;
    // Adds a root certificate (PEM or DER) to the trust store: the test CA.
    virtual bool addTrustedRoot(const std::string& certificate) = 0;
};

inline Trust& trust()
{
    return Service<Trust>::get();
}

}  // namespace platform

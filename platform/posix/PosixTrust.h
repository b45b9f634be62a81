// Authenticode verification with OpenSSL: the PE's certificate table, the PKCS#7 SignedData, the
// Authenticode digest of the file and the signer's chain up to a trusted root.
//
// Verdicts, as WinVerifyTrust would give them (result / lastError):
//   valid signature, chain to a trusted root       0 / 0, signerName and signerOrganization set
//   file cannot be opened or read                  TrustNoSignature / FileNotFound (missing file or
//                                                  folder, unmappable path), AccessDenied, else CryptFileError
//   not a PE image                                 TrustNoSignature / TrustSubjectFormUnknown
//   PE without a certificate table or without a PKCS#7 entry in it
//                                                  TrustNoSignature / TrustNoSignature
//   certificate table or PKCS#7 that cannot be decoded (out of the file, bad lengths, broken DER,
//   non-zero padding after the DER, wrong content type, versions or algorithm parameters)
//                                                  TrustNoSignature / InvalidData
//   signer's certificate not in the signature      TrustNoSignerCert
//   file digest differs, signed attributes altered, signature value wrong, unsupported digest
//                                                  TrustBadDigest
//   a certificate's signature in the chain is wrong  TrustCertSignature
//   chain ends in a self-signed root that is not trusted (also a self-signed signer)
//                                                  CertUntrustedRoot
//   chain cannot be completed, or another chain fault  CertChaining
//   a certificate outside its validity now         CertExpired
//   signer without extendedKeyUsage codeSigning (or with a keyUsage lacking digitalSignature), or a
//   CA whose extendedKeyUsage excludes code signing  CertWrongUsage
// Chain faults are reported in that order when several apply. Past the signature checks, lastError
// carries the result. Validity is checked at the current time; timestamps are not read. No
// revocation checks.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/trust.h"

typedef struct x509_st X509;
typedef struct x509_store_st X509_STORE;

namespace platform {

class PosixTrust : public Trust {
public:
    // Trusts the system store, the PEM files in `trustFolder` (read at every verification, so roots
    // that another process added count too) and the roots added to this instance.
    explicit PosixTrust(std::string trustFolder);
    ~PosixTrust() override;
    PosixTrust(const PosixTrust&) = delete;
    PosixTrust& operator=(const PosixTrust&) = delete;

    TrustVerdict verifyFile(const std::wstring& path) override;
    // Keeps the root for this process and saves it as <trustFolder>/<sha256>.pem. False when the
    // text is no certificate or it could not be saved (it is still trusted by this instance then).
    bool addTrustedRoot(const std::string& certificate) override;

    // Verifies a file by its host path.
    TrustVerdict verifyHostFile(const std::string& hostPath);

    // The trust folder of the posix root (PosixRoot).
    static std::string defaultTrustFolder();

private:
    struct X509Free {
        void operator()(X509* x) const;
    };
    struct StoreFree {
        void operator()(X509_STORE* s) const;
    };
    using X509Ptr = std::unique_ptr<X509, X509Free>;

    // The system store, loaded once, plus every root known so far; null when it cannot be made.
    X509_STORE* trustStore();

    const std::string trustFolder_;
    std::mutex mutex_;
    std::vector<X509Ptr> roots_;
    std::unique_ptr<X509_STORE, StoreFree> store_;
};

}  // namespace platform

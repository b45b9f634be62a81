// Win32 result codes the system code compares against, named without the OS headers.
#pragma once

#include <cstdint>

namespace platform {

using Win32Error = unsigned long;
using HResult = int32_t;

namespace err {
// Each err constant is the system's own numeric code, so a code returned by the system compares
// directly; Success is 0 and every other value is a failure reason.
constexpr Win32Error Success = 0;
constexpr Win32Error FileNotFound = 2;
constexpr Win32Error PathNotFound = 3;
constexpr Win32Error AccessDenied = 5;
constexpr Win32Error InvalidHandle = 6;
constexpr Win32Error NotEnoughMemory = 8;
constexpr Win32Error BadFormat = 11;
constexpr Win32Error InvalidData = 13;
constexpr Win32Error NotReady = 21;
constexpr Win32Error WriteFault = 29;
constexpr Win32Error SharingViolation = 32;
constexpr Win32Error NotSupported = 50;
// FileExists and AlreadyExists are separate codes, so a caller that accepts an existing target
// must test for both.
constexpr Win32Error FileExists = 80;
constexpr Win32Error InvalidParameter = 87;
constexpr Win32Error BufferOverflow = 111;
constexpr Win32Error DiskFull = 112;
constexpr Win32Error InsufficientBuffer = 122;
constexpr Win32Error InvalidName = 123;
constexpr Win32Error BadPathname = 161;
constexpr Win32Error AlreadyExists = 183;
constexpr Win32Error BadExeFormat = 193;
constexpr Win32Error FilenameExcedRange = 206;
constexpr Win32Error MoreData = 234;
constexpr Win32Error WaitTimeout = 258;
constexpr Win32Error NoMoreItems = 259;
constexpr Win32Error DirectoryName = 267;  // ERROR_DIRECTORY: a working folder that is no folder
// The constants are grouped by meaning, not by number: ServiceDoesNotExist (1060) follows 1062,
// and NotFound (1168) follows 1223.
constexpr Win32Error ServiceRequestTimeout = 1053;
constexpr Win32Error ServiceCannotAcceptCtrl = 1061;
constexpr Win32Error ServiceNotActive = 1062;
constexpr Win32Error ServiceDoesNotExist = 1060;
constexpr Win32Error IoDevice = 1117;
constexpr Win32Error Cancelled = 1223;
constexpr Win32Error NotFound = 1168;
}  // namespace err

namespace hr {
// HResult is signed, and every failure code here has its top bit set, so each is negative while Ok
// is zero; a test of hr < 0 picks out the failures.
constexpr HResult Ok = 0;
constexpr HResult NotImpl = static_cast<HResult>(0x80004001);
// The cast wraps each unsigned literal into int32_t; for example, Fail's 0x80004005 becomes
// -2147467259.
constexpr HResult Fail = static_cast<HResult>(0x80004005);
constexpr HResult ClassNotRegistered = static_cast<HResult>(0x80040154);
// WinTrust / certificate results.
constexpr HResult TrustNoSignature = static_cast<HResult>(0x800B0100);         // TRUST_E_NOSIGNATURE
// The trust results do not share one prefix: the digest, signature and signer codes start 0x8009
// and the rest start 0x800B, so a range test cannot replace these constants.
constexpr HResult TrustProviderUnknown = static_cast<HResult>(0x800B0001);     // TRUST_E_PROVIDER_UNKNOWN
constexpr HResult TrustSubjectFormUnknown = static_cast<HResult>(0x800B0003);  // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr HResult TrustSubjectNotTrusted = static_cast<HResult>(0x800B0004);   // TRUST_E_SUBJECT_NOT_TRUSTED
constexpr HResult TrustExplicitDistrust = static_cast<HResult>(0x800B0111);    // TRUST_E_EXPLICIT_DISTRUST
constexpr HResult TrustBadDigest = static_cast<HResult>(0x80096010);           // TRUST_E_BAD_DIGEST
constexpr HResult TrustCertSignature = static_cast<HResult>(0x80096004);       // TRUST_E_CERT_SIGNATURE
constexpr HResult TrustNoSignerCert = static_cast<HResult>(0x80096002);        // TRUST_E_NO_SIGNER_CERT
constexpr HResult CertExpired = static_cast<HResult>(0x800B0101);              // CERT_E_EXPIRED
constexpr HResult CertUntrustedRoot = static_cast<HResult>(0x800B0109);        // CERT_E_UNTRUSTEDROOT
constexpr HResult CertChaining = static_cast<HResult>(0x800B010A);             // CERT_E_CHAINING
constexpr HResult CertWrongUsage = static_cast<HResult>(0x800B0110);           // CERT_E_WRONG_USAGE
constexpr HResult CryptSecuritySettings = static_cast<HResult>(0x80092026);    // CRYPT_E_SECURITY_SETTINGS
constexpr HResult CryptFileError = static_cast<HResult>(0x80092003);           // CRYPT_E_FILE_ERROR
}  // namespace hr

}  // namespace platform

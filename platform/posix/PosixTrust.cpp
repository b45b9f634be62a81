/*
 * Checks the Authenticode signature of a PE file and reports the outcome as a TrustVerdict
 * carrying Windows-style result codes. verifyHostFile reads the PE headers to locate the checksum,
 * the certificate directory entry and the certificate table, takes the first PKCS#7 entry of that
 * table, parses its SpcIndirectData content and compares the file's digest with the one it names.
 * It then checks the signer's signature over its authenticated attributes and builds the signer's
 * chain against trustStore(). That store holds the system default paths, the trust folder's .pem
 * files (rescanned on each call) and the roots added in this process; addTrustedRoot keeps a root
 * in memory and also writes it into that folder, and mutex_ guards both the store and the root
 * list.
 */
#include "PosixTrust.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PosixRoot.h"
#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// PE layout (offsets from the start of the optional header).
constexpr uint64_t DosHeaderSize = 64;
// Offset, inside the DOS header, of the 32-bit file offset where the PE signature starts.
constexpr uint64_t LfanewOffset = 0x3C;
// The 4-byte "PE\0\0" signature followed by the 20-byte COFF header; the optional header's size is
// read from byte 20 of this block.
constexpr uint64_t PeSignatureAndCoffSize = 24;
// Where the checksum sits inside the optional header; the offset is the same in both optional
// header forms, so it is read before the magic is checked.
constexpr uint64_t ChecksumOffset = 64;
// The optional header's first 16 bits pick the form, which decides where the directory count and
// the data directories lie (see readLayout).
constexpr uint16_t Pe32Magic = 0x010B;
constexpr uint16_t Pe32PlusMagic = 0x020B;
// The certificate table is data directory 4; each directory entry is a 32-bit offset followed by a
// 32-bit size.
constexpr uint64_t CertificateDirectoryIndex = 4;
constexpr uint64_t DataDirectoryEntrySize = 8;

// WIN_CERTIFICATE.
constexpr uint64_t WinCertificateHeaderSize = 8;
// findSignatureBlob accepts only an entry whose header carries this revision together with the
// PKCS#7 type below; entries of any other kind are stepped over.
constexpr uint16_t WinCertRevision2 = 0x0200;
constexpr uint16_t WinCertTypePkcsSignedData = 0x0002;
// A real certificate table is a few KiB; this only bounds what a hostile file can make us allocate.
constexpr uint64_t MaxCertificateTableSize = 64ull * 1024 * 1024;

// Both are compared through isOid, which parses the dotted text on every call.
constexpr const char* SpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* SpcPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

// hashRange reuses one buffer of this size, so memory use stays the same whatever the file's size.
constexpr size_t HashChunk = 64 * 1024;

// ---- small RAII wrappers --------------------------------------------------------------------------

struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free_all(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
struct X509SigFree {
    void operator()(X509_SIG* s) const { X509_SIG_free(s); }
};
struct ObjectFree {
    void operator()(ASN1_OBJECT* o) const { ASN1_OBJECT_free(o); }
};
struct OpenSslFree {
    void operator()(unsigned char* p) const { OPENSSL_free(p); }
};

using Pkcs7Ptr = std::unique_ptr<PKCS7, Pkcs7Free>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, StoreCtxFree>;
using X509SigPtr = std::unique_ptr<X509_SIG, X509SigFree>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, ObjectFree>;
using OpenSslBytes = std::unique_ptr<unsigned char, OpenSslFree>;

// The OpenSSL error queue is per thread; leave it empty for whoever calls OpenSSL next.
struct ErrorQueueGuard {
    // Declared first in verifyHostFile and addTrustedRoot, so the errors that a failed parse or a
    // PEM end of file leaves behind are cleared on every return path.
    ~ErrorQueueGuard() { ERR_clear_error(); }
};

TrustVerdict verdictOf(HResult result, Win32Error lastError)
{
    TrustVerdict v;
    v.result = result;
    v.lastError = lastError;
    return v;
}

// Reuses the 32 bits of an HRESULT as the lastError value, for verdicts whose lastError repeats
// their result.
Win32Error hresultBits(HResult r)
{
    return static_cast<Win32Error>(static_cast<uint32_t>(r));
}

// Outcomes that are not about the signer's certificates.
TrustVerdict notSigned()
{
    return verdictOf(hr::TrustNoSignature, hresultBits(hr::TrustNoSignature));
}
TrustVerdict notAPe()
{
    // Same result as notSigned; only lastError tells a file that is not PE apart from an unsigned
    // one.
    return verdictOf(hr::TrustNoSignature, hresultBits(hr::TrustSubjectFormUnknown));
}
// A certificate table or signature blob that cannot be decoded: there is a signature, it is unreadable.
TrustVerdict malformedSignature()
{
    return verdictOf(hr::TrustNoSignature, err::InvalidData);
}

// ENOTDIR counts as a missing file. Any errno not listed here, including EIO and a zero left by an
// fopen that set none, becomes CryptFileError.
TrustVerdict fileError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return verdictOf(hr::TrustNoSignature, err::FileNotFound);
    case EACCES:
    case EPERM: return verdictOf(hr::TrustNoSignature, err::AccessDenied);
    default: return verdictOf(hr::TrustNoSignature, hresultBits(hr::CryptFileError));
    }
}

// Each invalid lead byte, truncated sequence, bad continuation, overlong form, surrogate or value
// above U+10FFFF yields one U+FFFD and advances a single byte, so the bytes after it are decoded
// afresh: a trailing "E2 82" gives two replacements, because 0x82 is then read as a lead byte that
// matches no pattern.
std::wstring utf8ToWide(const unsigned char* s, size_t n)
{
    std::wstring out;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > n) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F
                // for three and 0x07 for four.
                uint32_t v = c & (0x3F >> (len - 1));
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (s[i + k] & 0x3F);
                }
                // Rejects overlong encodings: C0 80 decodes to 0, which is below Minimum[2]
                // (0x80), so it becomes U+FFFD and only one byte is consumed.
                static const uint32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= Minimum[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                    cp = v;
                } else {
                    len = 1;
                }
            }
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

// The first entry of that kind in the subject; empty when it has none.
std::wstring subjectEntry(X509* cert, int nid)
{
    // Returns empty both when the entry is absent and when it cannot be converted. The UTF-8 copy
    // that ASN1_STRING_to_UTF8 allocates is freed by `owner` once it has been widened.
    X509_NAME* name = X509_get_subject_name(cert);
    const int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    if (index < 0) return {};
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    const int n = data ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    if (n < 0) return {};
    OpenSslBytes owner(utf8);
    return utf8ToWide(utf8, static_cast<size_t>(n));
}

// ---- the file -------------------------------------------------------------------------------------

class PeFile {
public:
    // Borrows the stream: the caller keeps ownership and closes it.
    explicit PeFile(FILE* f) : f_(f) {}

    // Moves the stream position to the end; this does no harm, because every read below seeks
    // first.
    bool size(uint64_t* out)
    {
        if (fseeko(f_, 0, SEEK_END) != 0) return false;
        const off_t end = ftello(f_);
        if (end < 0) return false;
        *out = static_cast<uint64_t>(end);
        return true;
    }

    // A short read fails the call, so a file truncated under a header fails instead of leaving
    // part of the buffer stale. An offset above INT64_MAX is rejected before it is cast to off_t.
    bool readAt(uint64_t offset, void* buffer, size_t size)
    {
        if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
        if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        return std::fread(buffer, 1, size, f_) == size;
    }

    // Hashes the half-open range [from, to). An empty or inverted range hashes nothing and
    // succeeds. A read that comes up short, for example because the file shrank, fails the whole
    // digest.
    bool hashRange(EVP_MD_CTX* md, uint64_t from, uint64_t to)
    {
        if (from >= to) return true;
        if (from > static_cast<uint64_t>(INT64_MAX) || fseeko(f_, static_cast<off_t>(from), SEEK_SET) != 0)
            return false;
        std::vector<unsigned char> buffer(HashChunk);
        uint64_t left = to - from;
        while (left > 0) {
            const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
            if (std::fread(buffer.data(), 1, want, f_) != want) return false;
            if (EVP_DigestUpdate(md, buffer.data(), want) != 1) return false;
            left -= want;
        }
        return true;
    }

private:
    FILE* f_;
};

// Little-endian decoders for header fields.
uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Every offset here is absolute within the file, and readLayout fills them all only when it
// returns Ok.
struct PeLayout {
    uint64_t fileSize = 0;
    uint64_t checksumOffset = 0;
    uint64_t certificateDirectoryOffset = 0;  // the data-directory entry, excluded from the digest
    uint64_t certificateTableOffset = 0;      // a file offset, not an RVA
    uint64_t certificateTableSize = 0;
};

enum class PeStatus { Ok, ReadError, NotPe, NoCertificateTable, BadCertificateTable };

// NotPe covers every failed header check, ReadError only I/O failures. At most 256 bytes of the
// optional header are copied, and each field used is first checked against optionalSize, so none
// lies beyond the bytes that were read.
PeStatus readLayout(PeFile& file, PeLayout* layout)
{
    if (!file.size(&layout->fileSize)) return PeStatus::ReadError;
    const uint64_t size = layout->fileSize;
    if (size < DosHeaderSize) return PeStatus::NotPe;
    unsigned char dos[DosHeaderSize];
    if (!file.readAt(0, dos, sizeof dos)) return PeStatus::ReadError;
    if (dos[0] != 'M' || dos[1] != 'Z') return PeStatus::NotPe;

    // A 32-bit value held in 64 bits, so adding the header size cannot wrap.
    const uint64_t peOffset = le32(dos + LfanewOffset);
    if (peOffset + PeSignatureAndCoffSize > size) return PeStatus::NotPe;
    unsigned char coff[PeSignatureAndCoffSize];
    if (!file.readAt(peOffset, coff, sizeof coff)) return PeStatus::ReadError;
    if (std::memcmp(coff, "PE\0\0", 4) != 0) return PeStatus::NotPe;

    const uint64_t optionalOffset = peOffset + PeSignatureAndCoffSize;
    const uint64_t optionalSize = le16(coff + 20);
    // The optional header must fit inside the file and reach past the checksum field.
    if (optionalOffset + optionalSize > size || optionalSize < ChecksumOffset + 4) return PeStatus::NotPe;
    unsigned char optional[256] = {};
    const size_t readable = static_cast<size_t>(optionalSize < sizeof optional ? optionalSize : sizeof optional);
    if (!file.readAt(optionalOffset, optional, readable)) return PeStatus::ReadError;

    uint64_t rvaCountOffset = 0, directoriesOffset = 0;
    switch (le16(optional)) {
    case Pe32Magic:
        rvaCountOffset = 92;
        directoriesOffset = 96;
        break;
    case Pe32PlusMagic:
        rvaCountOffset = 108;
        directoriesOffset = 112;
        break;
    default: return PeStatus::NotPe;
    }
    layout->checksumOffset = optionalOffset + ChecksumOffset;

    const uint64_t entry = directoriesOffset + CertificateDirectoryIndex * DataDirectoryEntrySize;
    // A directory count of 4 or less, or a header too short to hold entry 4, means the file has no
    // certificate table, so it is reported as unsigned rather than malformed.
    if (optionalSize < rvaCountOffset + 4 || le32(optional + rvaCountOffset) <= CertificateDirectoryIndex ||
        optionalSize < entry + DataDirectoryEntrySize) {
        return PeStatus::NoCertificateTable;
    }
    layout->certificateDirectoryOffset = optionalOffset + entry;
    layout->certificateTableOffset = le32(optional + entry);
    layout->certificateTableSize = le32(optional + entry + 4);
    // A zero offset or a zero size is how an unsigned image leaves the entry.
    if (layout->certificateTableOffset == 0 || layout->certificateTableSize == 0) return PeStatus::NoCertificateTable;

    // The table must follow the headers whose fields the digest leaves out, and lie inside the file.
    if (layout->certificateTableOffset < layout->certificateDirectoryOffset + DataDirectoryEntrySize ||
        layout->certificateTableOffset + layout->certificateTableSize > size ||
        layout->certificateTableSize < WinCertificateHeaderSize ||
        layout->certificateTableSize > MaxCertificateTableSize) {
        return PeStatus::BadCertificateTable;
    }
    return PeStatus::Ok;
}

// The Authenticode digest: the whole file except the checksum, the certificate-table directory entry
// and the certificate table itself. Data after the table is covered, so bytes appended to a signed
// file break its signature.
bool authenticodeDigest(PeFile& file, const PeLayout& l, const EVP_MD* md, std::vector<unsigned char>* digest)
{
    // Hashes four ranges in order. With the PE signature at 128, for example, a PE32 optional
    // header starts at 152, the checksum at 216 and entry 4 at 280, so the ranges are [0,216),
    // [220,280), [288, table offset) and [table end, file size). readLayout guarantees the
    // checksum comes before the entry and the entry before the table, so no range runs backwards.
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return false;
    const uint64_t tableEnd = l.certificateTableOffset + l.certificateTableSize;
    if (!file.hashRange(ctx.get(), 0, l.checksumOffset) ||
        !file.hashRange(ctx.get(), l.checksumOffset + 4, l.certificateDirectoryOffset) ||
        !file.hashRange(ctx.get(), l.certificateDirectoryOffset + DataDirectoryEntrySize, l.certificateTableOffset) ||
        !file.hashRange(ctx.get(), tableEnd, l.fileSize)) {
        return false;
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &n) != 1) return false;
    digest->assign(out, out + n);
    return true;
}

// The first PKCS#7 entry of the certificate table, entries being 8-byte aligned.
bool findSignatureBlob(const std::vector<unsigned char>& table, size_t* offset, size_t* size)
{
    // Each entry's length includes its 8-byte header and is rounded up to a multiple of 8: a
    // length of 13 moves to the next entry 16 bytes on. The walk ends at the first impossible
    // length. Because pos + 8 never exceeds the table size at that check, table.size() - pos
    // cannot underflow.
    uint64_t pos = 0;
    while (pos + WinCertificateHeaderSize <= table.size()) {
        const uint64_t length = le32(&table[pos]);
        const uint16_t revision = le16(&table[pos + 4]);
        const uint16_t type = le16(&table[pos + 6]);
        if (length < WinCertificateHeaderSize || length > table.size() - pos) return false;
        if (revision == WinCertRevision2 && type == WinCertTypePkcsSignedData) {
            *offset = static_cast<size_t>(pos + WinCertificateHeaderSize);
            *size = static_cast<size_t>(length - WinCertificateHeaderSize);
            return true;
        }
        pos += (length + 7) & ~uint64_t{7};
    }
    return false;
}

// ---- the signed data ------------------------------------------------------------------------------

const EVP_MD* allowedDigest(const ASN1_OBJECT* algorithm)
{
    // Only SHA-1 and the SHA-2 sizes 256, 384 and 512 are accepted. For any other algorithm the
    // result is null, which callers report as an unsupported or bad digest.
    switch (OBJ_obj2nid(algorithm)) {
    case NID_sha1: return EVP_sha1();
    case NID_sha256: return EVP_sha256();
    case NID_sha384: return EVP_sha384();
    case NID_sha512: return EVP_sha512();
    default: return nullptr;
    }
}

// Digest and RSA algorithm identifiers carry no parameters, or NULL ones; anything else is a
// malformed or altered envelope.
bool plainParameters(const X509_ALGOR* algorithm)
{
    // A missing or NULL parameter passes; any other type fails.
    int type = V_ASN1_UNDEF;
    const void* value = nullptr;
    X509_ALGOR_get0(nullptr, &type, &value, algorithm);
    return type == V_ASN1_UNDEF || type == V_ASN1_NULL;
}

bool isOid(const ASN1_OBJECT* object, const char* dotted)
{
    // With no_name set to 1, OBJ_txt2obj accepts only the dotted numeric form. A null object never
    // matches.
    ObjectPtr expected(OBJ_txt2obj(dotted, 1));
    return object && expected && OBJ_cmp(object, expected.get()) == 0;
}

// SpcIndirectDataContent ::= SEQUENCE { data SpcAttributeTypeAndOptionalValue, messageDigest DigestInfo }
struct IndirectData {
    // Points into the PKCS#7 structure's buffer, so IndirectData is valid only as long as the p7
    // it was parsed from.
    const unsigned char* content = nullptr;  // the SEQUENCE's contents: what the messageDigest attribute covers
    long contentLength = 0;
    const EVP_MD* md = nullptr;
    std::vector<unsigned char> digest;
};

// One definite-length DER header; `*p` moves to the contents.
bool derHeader(const unsigned char** p, long available, long* length, int* tag)
{
    // Also requires a constructed universal tag, so a primitive value or a context-tagged value
    // fails here even before its tag is compared.
    int xclass = 0;
    const int flags = ASN1_get_object(p, length, tag, &xclass, available);
    // 0x80: error; 0x01: indefinite length, which DER does not allow.
    return !(flags & 0x80) && !(flags & 0x01) && (flags & V_ASN1_CONSTRUCTED) && xclass == V_ASN1_UNIVERSAL;
}

enum class IndirectStatus { Ok, Malformed, UnsupportedDigest };

// The DER is walked by hand to keep a pointer to the outer SEQUENCE's contents without their
// header: verifySignerInfo hashes those bytes for the messageDigest attribute. The algorithm is
// checked before its parameters, so an unknown digest reports UnsupportedDigest even when its
// parameters are also odd.
IndirectStatus parseIndirectData(const ASN1_STRING* sequence, IndirectData* out)
{
    if (!sequence) return IndirectStatus::Malformed;
    const unsigned char* p = ASN1_STRING_get0_data(sequence);
    const long total = ASN1_STRING_length(sequence);
    const unsigned char* const end = p + total;
    long length = 0;
    int tag = 0;
    if (!derHeader(&p, total, &length, &tag) || tag != V_ASN1_SEQUENCE) return IndirectStatus::Malformed;
    out->content = p;
    out->contentLength = length;
    const unsigned char* const contentEnd = p + length;
    if (contentEnd > end) return IndirectStatus::Malformed;

    // data: SEQUENCE { type OBJECT IDENTIFIER, value ANY OPTIONAL }
    long dataLength = 0;
    if (!derHeader(&p, contentEnd - p, &dataLength, &tag) || tag != V_ASN1_SEQUENCE) return IndirectStatus::Malformed;
    const unsigned char* const dataEnd = p + dataLength;
    ASN1_OBJECT* type = d2i_ASN1_OBJECT(nullptr, &p, dataLength);
    ObjectPtr typeOwner(type);
    if (!type || p > dataEnd) return IndirectStatus::Malformed;
    // Only the PE image data type is accepted. The value after it is skipped unparsed by jumping
    // to dataEnd.
    if (!isOid(type, SpcPeImageDataOid)) return IndirectStatus::Malformed;
    p = dataEnd;

    // messageDigest: DigestInfo ::= SEQUENCE { digestAlgorithm AlgorithmIdentifier, digest OCTET STRING }
    X509SigPtr digestInfo(d2i_X509_SIG(nullptr, &p, contentEnd - p));
    // The DigestInfo must end exactly where the SEQUENCE's contents end.
    if (!digestInfo || p != contentEnd) return IndirectStatus::Malformed;
    const X509_ALGOR* algorithm = nullptr;
    const ASN1_OCTET_STRING* digest = nullptr;
    X509_SIG_get0(digestInfo.get(), &algorithm, &digest);
    const ASN1_OBJECT* algorithmOid = nullptr;
    X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
    out->md = allowedDigest(algorithmOid);
    if (!out->md) return IndirectStatus::UnsupportedDigest;
    if (!plainParameters(algorithm)) return IndirectStatus::Malformed;
    out->digest.assign(ASN1_STRING_get0_data(digest), ASN1_STRING_get0_data(digest) + ASN1_STRING_length(digest));
    return IndirectStatus::Ok;
}

bool digestOf(const EVP_MD* md, const unsigned char* data, size_t size, std::vector<unsigned char>* out)
{
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data, size, buffer, &n, md, nullptr) != 1) return false;
    out->assign(buffer, buffer + n);
    return true;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. Different lengths compare unequal
// without reading either buffer.
bool sameBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The signer's signature over the authenticated attributes, which carry the hash of the signed content.
HResult verifySignerInfo(PKCS7_SIGNER_INFO* signer, X509* signerCert, const IndirectData& indirect)
{
    // Verifies in this order: authenticated attributes must be present; the contentType attribute
    // must name SpcIndirectData; the messageDigest attribute must equal the signer's digest of the
    // indirect content; the signature algorithm must fit the signer's key; and the signature over
    // the attributes must verify. Every failure returns TrustBadDigest.
    if (sk_X509_ATTRIBUTE_num(signer->auth_attr) <= 0) return hr::TrustBadDigest;
    const ASN1_OBJECT* digestAlgorithm = nullptr;
    X509_ALGOR_get0(&digestAlgorithm, nullptr, nullptr, signer->digest_alg);
    const EVP_MD* md = allowedDigest(digestAlgorithm);
    if (!md || !plainParameters(signer->digest_alg) || !plainParameters(signer->digest_enc_alg))
        return hr::TrustBadDigest;

    ASN1_TYPE* contentType = PKCS7_get_signed_attribute(signer, NID_pkcs9_contentType);
    if (!contentType || contentType->type != V_ASN1_OBJECT || !isOid(contentType->value.object, SpcIndirectDataOid)) {
        return hr::TrustBadDigest;
    }
    ASN1_OCTET_STRING* messageDigest = PKCS7_digest_from_attributes(signer->auth_attr);
    std::vector<unsigned char> contentDigest;
    if (!messageDigest ||
        !digestOf(md, indirect.content, static_cast<size_t>(indirect.contentLength), &contentDigest)) {
        return hr::TrustBadDigest;
    }
    const std::vector<unsigned char> signedDigest(
        ASN1_STRING_get0_data(messageDigest), ASN1_STRING_get0_data(messageDigest) + ASN1_STRING_length(messageDigest));
    if (!sameBytes(contentDigest, signedDigest)) return hr::TrustBadDigest;

    // The signature algorithm must be the signer key's own: RSA or EC, alone or named with a digest.
    EVP_PKEY* key = X509_get0_pubkey(signerCert);
    const ASN1_OBJECT* encryptionAlgorithm = nullptr;
    X509_ALGOR_get0(&encryptionAlgorithm, nullptr, nullptr, signer->digest_enc_alg);
    // When the algorithm is a combined one such as sha256WithRSAEncryption, OBJ_find_sigid_algs
    // splits it into sha256 and rsaEncryption and overwrites keyType. Such a signature then passes
    // only if the signer's digest algorithm is also sha256.
    int keyType = OBJ_obj2nid(encryptionAlgorithm);
    int signatureDigest = NID_undef;
    if (keyType != NID_rsaEncryption && keyType != NID_X9_62_id_ecPublicKey &&
        !OBJ_find_sigid_algs(keyType, &signatureDigest, &keyType)) {
        return hr::TrustBadDigest;
    }
    if (!key || EVP_PKEY_get_base_id(key) != keyType ||
        (signatureDigest != NID_undef && signatureDigest != EVP_MD_get_type(md))) {
        return hr::TrustBadDigest;
    }

    unsigned char* encoded = nullptr;
    // PKCS7_ATTR_VERIFY encodes the attributes as the SET OF that the signature covers, not with
    // the implicit tag they carry inside the SignerInfo.
    const int encodedLength =
        ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(signer->auth_attr), &encoded, ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
    OpenSslBytes encodedOwner(encoded);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (encodedLength <= 0 || !ctx || !signer->enc_digest) return hr::TrustBadDigest;
    // EVP_DigestVerify hashes the encoded attributes with md and checks enc_digest against the
    // signer's public key.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key) != 1 ||
        EVP_DigestVerify(ctx.get(), ASN1_STRING_get0_data(signer->enc_digest),
                         static_cast<size_t>(ASN1_STRING_length(signer->enc_digest)), encoded,
                         static_cast<size_t>(encodedLength)) != 1) {
        return hr::TrustBadDigest;
    }
    return hr::Ok;
}

// Authenticode uses PKCS#7 version 1 for the SignedData and its SignerInfo.
bool signedDataVersionsValid(PKCS7* p7, PKCS7_SIGNER_INFO* signer)
{
    // Both version numbers must be exactly 1.
    return ASN1_INTEGER_get(p7->d.sign->version) == 1 && ASN1_INTEGER_get(signer->version) == 1;
}

// The SignedData names the digest algorithms of its signers, each in plain form.
bool signerDigestListed(PKCS7* p7, PKCS7_SIGNER_INFO* signer)
{
    // Every listed algorithm must have plain parameters, not only the one that matches. An empty
    // list returns false.
    const ASN1_OBJECT* wanted = nullptr;
    X509_ALGOR_get0(&wanted, nullptr, nullptr, signer->digest_alg);
    bool listed = false;
    STACK_OF(X509_ALGOR)* algorithms = p7->d.sign->md_algs;
    for (int i = 0; i < sk_X509_ALGOR_num(algorithms); ++i) {
        const X509_ALGOR* algorithm = sk_X509_ALGOR_value(algorithms, i);
        const ASN1_OBJECT* oid = nullptr;
        X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm);
        if (!plainParameters(algorithm)) return false;
        listed = listed || (wanted && oid && OBJ_cmp(oid, wanted) == 0);
    }
    return listed;
}

// ---- the chain ------------------------------------------------------------------------------------

// Every problem the chain check met; reported by the order of the Authenticode chain policy.
struct ChainProblems {
    // Each flag records that at least one error of its group was met anywhere in the chain.
    bool signature = false;
    bool untrustedRoot = false;
    bool chaining = false;
    bool time = false;
    bool usage = false;
    bool other = false;

    void note(int error)
    {
        switch (error) {
        case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY: signature = true; break;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_CERT_REJECTED: untrustedRoot = true; break;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: chaining = true; break;
        case X509_V_ERR_CERT_NOT_YET_VALID:
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: time = true; break;
        case X509_V_ERR_INVALID_PURPOSE: usage = true; break;
        default: other = true; break;
        }
    }

    // Reports only the worst problem, in this order of precedence. A chain that is both expired
    // and untrusted reports CertUntrustedRoot, for example.
    HResult result() const
    {
        if (signature) return hr::TrustCertSignature;
        if (untrustedRoot) return hr::CertUntrustedRoot;
        if (chaining || other) return hr::CertChaining;
        if (time) return hr::CertExpired;
        if (usage) return hr::CertWrongUsage;
        return hr::Ok;
    }
};

// OpenSSL calls this with ok 0 for each error. Returning 1 makes verification carry on as if the
// error were accepted, so X509_verify_cert can still succeed. That is why verifyHostFile takes its
// verdict from ChainProblems, and why app_data must be set before verification starts.
int collectChainProblem(int ok, X509_STORE_CTX* ctx)
{
    if (!ok) static_cast<ChainProblems*>(X509_STORE_CTX_get_app_data(ctx))->note(X509_STORE_CTX_get_error(ctx));
    return 1;  // keep going: every problem is noted and the worst one reported
}

// The leaf must be meant for code signing; a CA above it that restricts its usages must allow it too.
bool usageAllowsCodeSigning(STACK_OF(X509) * chain)
{
    // Index 0 is the leaf. It needs an extended key usage that includes code signing and, if it
    // has a key usage, digital signature. A CA without an extended key usage passes; one that has
    // it must include code signing or any-usage.
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509* cert = sk_X509_value(chain, i);
        const uint32_t flags = X509_get_extension_flags(cert);
        const uint32_t eku = X509_get_extended_key_usage(cert);
        if (i == 0) {
            if (!(flags & EXFLAG_XKUSAGE) || !(eku & XKU_CODE_SIGN)) return false;
            if ((flags & EXFLAG_KUSAGE) && !(X509_get_key_usage(cert) & KU_DIGITAL_SIGNATURE)) return false;
        } else if ((flags & EXFLAG_XKUSAGE) && !(eku & (XKU_CODE_SIGN | XKU_ANYEKU))) {
            return false;
        }
    }
    return true;
}

// X509_STORE_add_cert takes its own reference, so each parsed certificate is freed here. Reading
// stops at the first entry that cannot be parsed or at end of file, and the error it leaves is
// cleared by the caller's ErrorQueueGuard.
void addPemFile(X509_STORE* store, const fs::path& file)
{
    BioPtr bio(BIO_new_file(file.c_str(), "r"));
    if (!bio) return;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);  // a duplicate is not an error worth stopping for
        X509_free(cert);
    }
}

// Tries PEM first, then DER over the same bytes. Empty text is rejected, and so is text longer
// than INT_MAX, since BIO_new_mem_buf takes an int length.
std::unique_ptr<X509, void (*)(X509*)> parseCertificate(const std::string& text)
{
    std::unique_ptr<X509, void (*)(X509*)> none(nullptr, X509_free);
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return none;
    BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    X509* cert = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!cert) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        cert = d2i_X509(nullptr, &p, static_cast<long>(text.size()));
    }
    return std::unique_ptr<X509, void (*)(X509*)>(cert, X509_free);
}

// Lowercase hex, 64 characters for SHA-256. The result is empty on failure, which addTrustedRoot
// treats as failing to save.
std::string sha256Hex(X509* cert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha256(), digest, &n) != 1) return {};
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out.push_back(Hex[digest[i] >> 4]);
        out.push_back(Hex[digest[i] & 15]);
    }
    return out;
}

}  // namespace

void PosixTrust::X509Free::operator()(X509* x) const
{
    X509_free(x);
}

PosixTrust::PosixTrust(std::string trustFolder) : trustFolder_(std::move(trustFolder)) {}

PosixTrust::~PosixTrust() = default;

void PosixTrust::StoreFree::operator()(X509_STORE* s) const
{
    X509_STORE_free(s);
}

// The same folder that the TLS store's MachineRoots lists, so roots saved here also reach TLS
// verification.
std::string PosixTrust::defaultTrustFolder()
{
    return PosixRoot::path("trust");
}

// The store is created once and given the system's default paths. Each call then rescans the trust
// folder, so roots saved by other processes since the last call are added, and it re-adds roots_.
// The store stays owned by this object and is used after the lock is released.
X509_STORE* PosixTrust::trustStore()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!store_) {
        store_.reset(X509_STORE_new());
        if (!store_) return nullptr;
        X509_STORE_set_default_paths(store_.get());
    }
    // Roots that another process saved since; adding one the store has is harmless.
    std::error_code ec;
    for (fs::directory_iterator it(trustFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->path().extension() == ".pem" && it->is_regular_file(typeError)) addPemFile(store_.get(), it->path());
    }
    for (const auto& root : roots_) X509_STORE_add_cert(store_.get(), root.get());
    return store_.get();
}

// Returns false for text that is not a certificate, or when saving fails. Even then the root stays
// in roots_, so this process trusts it from the next trustStore() call. A root equal to one
// already known by X509_cmp is not added twice.
bool PosixTrust::addTrustedRoot(const std::string& certificate)
{
    ErrorQueueGuard errors;
    auto cert = parseCertificate(certificate);
    if (!cert) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bool known = false;
        for (const auto& root : roots_) known = known || X509_cmp(root.get(), cert.get()) == 0;
        if (!known) {
            // roots_ takes its own reference, because `cert` still frees the one it holds when it
            // goes out of scope.
            X509_up_ref(cert.get());
            roots_.emplace_back(cert.get());
        }
    }

    // Saved under its fingerprint, written beside and renamed, so a reader never sees half a file.
    const std::string name = sha256Hex(cert.get());
    std::error_code ec;
    fs::create_directories(trustFolder_, ec);
    if (name.empty() || ec) return false;
    const fs::path target = fs::path(trustFolder_) / (name + ".pem");
    // The suffix is this object's address, so two PosixTrust objects in one process writing the
    // same certificate use different temporary files.
    const fs::path temporary =
        fs::path(trustFolder_) / (name + ".pem.tmp" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    {
        BioPtr bio(BIO_new_file(temporary.c_str(), "w"));
        if (!bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1 || BIO_flush(bio.get()) != 1) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // Rename replaces an existing file of the same name. That file holds the same certificate,
    // since the name is its fingerprint.
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// A path that maps to no host path is reported as a missing file.
TrustVerdict PosixTrust::verifyFile(const std::wstring& path)
{
    const std::string host = fileSystem().hostPath(path);
    if (host.empty()) return fileError(ENOENT);
    return verifyHostFile(host);
}

TrustVerdict PosixTrust::verifyHostFile(const std::string& hostPath)
{
    ErrorQueueGuard errors;
    // Cleared so that fileError sees fopen's own errno; if fopen sets none, the zero maps to
    // CryptFileError.
    errno = 0;
    UniqueFile handle(std::fopen(hostPath.c_str(), "rb"));
    if (!handle) return fileError(errno);
    PeFile file(handle.get());

    PeLayout layout;
    switch (readLayout(file, &layout)) {
    case PeStatus::Ok: break;
    case PeStatus::ReadError: return fileError(EIO);
    case PeStatus::NotPe: return notAPe();
    case PeStatus::NoCertificateTable: return notSigned();
    case PeStatus::BadCertificateTable: return malformedSignature();
    }

    // Bounded by readLayout to at most MaxCertificateTableSize and to the file's size.
    std::vector<unsigned char> table(static_cast<size_t>(layout.certificateTableSize));
    if (!file.readAt(layout.certificateTableOffset, table.data(), table.size())) return fileError(EIO);
    size_t blobOffset = 0, blobSize = 0;
    // A table with no PKCS#7 entry counts as unsigned rather than malformed.
    if (!findSignatureBlob(table, &blobOffset, &blobSize)) return notSigned();

    const unsigned char* p = table.data() + blobOffset;
    // d2i_PKCS7 advances p past the DER it consumed, so p then marks where the padding check
    // begins.
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(blobSize)));
    if (!p7) return malformedSignature();
    // Whatever follows the DER inside the entry is alignment padding and must be zero: data
    // smuggled in there would not be covered by the signature.
    for (const unsigned char* q = p; q < table.data() + blobOffset + blobSize; ++q) {
        if (*q != 0) return malformedSignature();
    }
    // The blob must be SignedData with embedded content whose type is SpcIndirectData, held as a
    // SEQUENCE.
    if (!PKCS7_type_is_signed(p7.get()) || !p7->d.sign || !p7->d.sign->contents) return malformedSignature();
    PKCS7* content = p7->d.sign->contents;
    if (!isOid(content->type, SpcIndirectDataOid) || !content->d.other || content->d.other->type != V_ASN1_SEQUENCE) {
        return malformedSignature();
    }
    IndirectData indirect;
    switch (parseIndirectData(content->d.other->value.sequence, &indirect)) {
    case IndirectStatus::Ok: break;
    case IndirectStatus::Malformed: return malformedSignature();
    case IndirectStatus::UnsupportedDigest: return verdictOf(hr::TrustBadDigest, hresultBits(hr::TrustBadDigest));
    }

    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    // Exactly one signer is accepted; none or several is reported as malformed.
    if (sk_PKCS7_SIGNER_INFO_num(signers) != 1) return malformedSignature();
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, 0);
    if (!signer || !signedDataVersionsValid(p7.get(), signer) || !signerDigestListed(p7.get(), signer)) {
        return malformedSignature();
    }
    STACK_OF(X509)* certificates = p7->d.sign->cert;
    // The signer's certificate is looked up among those embedded in the signature, by issuer and
    // serial number.
    X509* signerCert = signer->issuer_and_serial
                           ? X509_find_by_issuer_and_serial(certificates, signer->issuer_and_serial->issuer,
                                                            signer->issuer_and_serial->serial)
                           : nullptr;
    if (!signerCert) return verdictOf(hr::TrustNoSignerCert, hresultBits(hr::TrustNoSignerCert));

    // Every verdict from here on names the signer by the common name and organization of its
    // subject; earlier returns carry no names.
    auto finish = [&signerCert](HResult result) {
        TrustVerdict v = verdictOf(result, hresultBits(result));
        v.signerName = subjectEntry(signerCert, NID_commonName);
        v.signerOrganization = subjectEntry(signerCert, NID_organizationName);
        return v;
    };

    std::vector<unsigned char> fileDigest;
    // The file is hashed with the algorithm the indirect data names, and compared with the digest
    // stored there.
    if (!authenticodeDigest(file, layout, indirect.md, &fileDigest)) return fileError(EIO);
    if (!sameBytes(fileDigest, indirect.digest)) return finish(hr::TrustBadDigest);

    const HResult signature = verifySignerInfo(signer, signerCert, indirect);
    if (signature != hr::Ok) return finish(signature);

    X509_STORE* store = trustStore();
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!store || !ctx) return finish(hr::Fail);
    ChainProblems problems;
    // The signature's embedded certificates serve as untrusted intermediates for building the
    // chain.
    if (X509_STORE_CTX_init(ctx.get(), store, signerCert, certificates) != 1) return finish(hr::Fail);
    X509_STORE_CTX_set_app_data(ctx.get(), &problems);
    X509_STORE_CTX_set_verify_cb(ctx.get(), collectChainProblem);
    // Covers a failed verification for which the callback noted nothing, so it still reports
    // CertChaining instead of Ok.
    if (X509_verify_cert(ctx.get()) <= 0 && problems.result() == hr::Ok) problems.other = true;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get());
    // Usage is checked on whatever chain was built, which may be partial after errors. A missing
    // chain counts as wrong usage.
    if (!chain || !usageAllowsCodeSigning(chain)) problems.usage = true;
    return finish(problems.result());
}

template <>
Trust& defaultService<Trust>()
{
    // The default Trust service reads and saves roots in the default trust folder.
    return processLifetime<PosixTrust>(PosixTrust::defaultTrustFolder());
}

}  // namespace platform

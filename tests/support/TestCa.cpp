/*
 * Makes RSA keys and X.509 v3 certificates with OpenSSL and hands them out as PEM text. A root
 * TestCa signs itself. issueIntermediate makes a TestCa signed by its parent, which keeps the PEM
 * of the CAs above its leaves and of the root. issueServer and issueCodeSigning make a fresh key
 * for each certificate, sign it with this CA's key and append the kept chain. A failure ends in
 * empty PEM text or an invalid TestCa.
 */
#include "TestCa.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace testsupport {
namespace {

// Turns validity offsets in days into seconds: -1 day is -86400 s.
constexpr long SecondsPerDay = 24 * 60 * 60;
constexpr int RsaBits = 2048;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free_all(b); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

KeyPtr newKey()
{
    // Null when key generation fails; makeCertificate then returns null, so the CA or certificate
    // ends up invalid or empty.
    return KeyPtr(EVP_RSA_gen(RsaBits));
}

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed; an
    // empty BIO gives an empty string.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

std::string certPemOf(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!cert || !bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
    return bioText(bio.get());
}

std::string keyPemOf(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher and no password are given, so the key is written unencrypted.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return {};
    return bioText(bio.get());
}

bool setRandomSerial(X509* cert)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    bytes[0] &= 0x7F;  // positive
    bytes[0] |= 0x01;  // and of full length
    // Because the first byte is never zero, BN_bin2bn keeps all 16 bytes.
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    // The value is written into the certificate's own serial field.
    const bool ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
    return ok;
}

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    // Passing issuer and subject lets "hash" read the subject's public key and "keyid:always" read
    // the issuer's subject key identifier; with no config database, only values that need no
    // config sections work.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    // X509_add_ext stores a copy, so the local extension is freed on both paths.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

constexpr const char* TestOrganization = "Korvane Tests";

// A code-signing subject names its company in CN and O alike unless the test wants them apart.
std::string codeSigningOrganization(const std::string& commonName, const TestCertificateOptions& options)
{
    return options.organization.empty() ? commonName : options.organization;
}

// Makes a certificate for `key` named `commonName`, signed by issuerKey; issuerCert null means self-signed.
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, const std::string& organization, X509* issuerCert,
                        EVP_PKEY* issuerKey, const TestCertificateOptions& validity,
                        const std::vector<std::pair<int, std::string>>& extensions)
{
    // Returns early on a missing subject or issuer key, so no OpenSSL call below gets a null key.
    CertPtr cert(X509_new());
    if (!cert || !key || !issuerKey) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Version value 2 means X.509 v3, which extensions need; with no issuerCert the issuer name is
    // the subject's own; the default days -1 and 365 make a certificate valid from one day ago to
    // a year ahead.
    if (X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()) ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) != 1 ||
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(organization.c_str()), -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), issuerCert ? X509_get_subject_name(issuerCert) : name) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.notBeforeDays * SecondsPerDay) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.notAfterDays * SecondsPerDay) ||
        X509_set_pubkey(cert.get(), key) != 1) {
        return nullptr;
    }
    // A self-signed certificate is its own issuer for the key-identifier extensions.
    X509* issuer = issuerCert ? issuerCert : cert.get();
    for (const auto& [nid, value] : extensions) {
        // Extensions are added after the public key is set, because "hash" reads that key from the
        // certificate.
        if (!addExtension(cert.get(), issuer, nid, value)) return nullptr;
    }
    // Signing comes last because the signature covers every field and extension above; X509_sign
    // returns the signature's length, 0 or less on failure.
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

bool writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps PEM line ends unchanged on every platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose can fail while it flushes buffered bytes, so its result counts too.
    return std::fclose(f) == 0 && written;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // Example: "out" or "out/" with "a.pem" gives "out/a.pem"; an empty folder leaves "a.pem",
    // relative to the working directory.
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

}  // namespace

// chainAboveLeafPem stays empty for a root, so its leaves' chains hold only the leaf; rootPem is
// handed down to every intermediate.
struct TestCa::State {
    KeyPtr key;
    CertPtr cert;
    std::string chainAboveLeafPem;  // this CA's certificate and intermediates above it, when not a root
    std::string rootPem;
};

// Stops at the first failed write; files written before it stay.
bool TestCertificate::writeFiles(const std::string& folder, const std::string& name) const
{
    return writeText(joinPath(folder, name + ".pem"), certPem) && writeText(joinPath(folder, name + ".key"), keyPem) &&
           writeText(joinPath(folder, name + "-chain.pem"), chainPem);
}

// Key and certificate stay null, so the CA is invalid until they are filled.
TestCa::TestCa(Blank) : state_(new State) {}

TestCa::TestCa(const std::string& commonName) : TestCa(Blank{})
{
    state_->key = newKey();
    TestCertificateOptions validity;
    validity.notAfterDays = 3650;
    // Valid for ten years from one day ago. CA:TRUE with no pathlen lets it sign intermediates,
    // and it has no authority key identifier because it signs itself.
    state_->cert =
        makeCertificate(state_->key.get(), commonName, TestOrganization, nullptr, state_->key.get(), validity,
                        {{NID_basic_constraints, "critical,CA:TRUE"},
                         {NID_key_usage, "critical,keyCertSign,cRLSign"},
                         {NID_subject_key_identifier, "hash"}});
    // certPemOf gives empty text for a null certificate, so a root that failed has an empty
    // rootPem.
    state_->rootPem = certPemOf(state_->cert.get());
}

TestCa::~TestCa() = default;
TestCa::TestCa(TestCa&&) noexcept = default;
TestCa& TestCa::operator=(TestCa&&) noexcept = default;

bool TestCa::valid() const
{
    // A moved-from TestCa has no state, so this check keeps every member from using a null state_.
    return state_ && state_->key && state_->cert;
}

TestCertificate TestCa::issueServer(const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ipAddresses,
                                    const TestCertificateOptions& options) const
{
    if (!valid()) return {};
    std::string altNames;
    for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    std::vector<std::pair<int, std::string>> extensions = {
        {NID_basic_constraints, "CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_key_identifier, "hash"},
        {NID_authority_key_identifier, "keyid:always"},
    };
    // With no names at all, the certificate has no subjectAltName and its CN is "localhost".
    if (!altNames.empty()) extensions.push_back({NID_subject_alt_name, altNames});
    const std::string cn = !dnsNames.empty()      ? dnsNames.front()
                           : !ipAddresses.empty() ? ipAddresses.front()
                                                  : "localhost";
    KeyPtr key = newKey();
    CertPtr cert =
        makeCertificate(key.get(), cn, TestOrganization, state_->cert.get(), state_->key.get(), options, extensions);
    if (!cert) return {};
    TestCertificate out{certPemOf(cert.get()), keyPemOf(key.get()), {}};
    // A root's chainAboveLeafPem is empty and an intermediate's holds only the CAs below the root,
    // so the root never appears here.
    out.chainPem = out.certPem + state_->chainAboveLeafPem;
    return out;
}

TestCertificate TestCa::issueCodeSigning(const std::string& commonName, const TestCertificateOptions& options) const
{
    if (!valid()) return {};
    KeyPtr key = newKey();
    // codeSigningUsage false puts serverAuth in the extended key usage, so a test gets a
    // certificate without codeSigning.
    CertPtr cert = makeCertificate(key.get(), commonName, codeSigningOrganization(commonName, options),
                                   state_->cert.get(), state_->key.get(), options,
                                   {{NID_basic_constraints, "CA:FALSE"},
                                    {NID_key_usage, "critical,digitalSignature"},
                                    {NID_ext_key_usage, options.codeSigningUsage ? "codeSigning" : "serverAuth"},
                                    {NID_subject_key_identifier, "hash"},
                                    {NID_authority_key_identifier, "keyid:always"}});
    if (!cert) return {};
    TestCertificate out{certPemOf(cert.get()), keyPemOf(key.get()), {}};
    out.chainPem = out.certPem + state_->chainAboveLeafPem;
    return out;
}

TestCa TestCa::issueIntermediate(const std::string& commonName) const
{
    TestCa ca{Blank{}};
    // An invalid parent gives an invalid child rather than one signed with a missing key.
    if (!valid()) return ca;
    ca.state_->key = newKey();
    TestCertificateOptions validity;
    validity.notAfterDays = 1825;
    // pathlen:0 lets it issue only end-entity certificates in a valid chain; it is valid for five
    // years from one day ago.
    ca.state_->cert = makeCertificate(ca.state_->key.get(), commonName, TestOrganization, state_->cert.get(),
                                      state_->key.get(), validity,
                                      {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                       {NID_subject_key_identifier, "hash"},
                                       {NID_authority_key_identifier, "keyid:always"}});
    // Example: an intermediate under a root holds only its own certificate; one made from that
    // intermediate holds its own and then its parent's.
    ca.state_->chainAboveLeafPem = certPemOf(ca.state_->cert.get()) + state_->chainAboveLeafPem;
    ca.state_->rootPem = state_->rootPem;
    return ca;
}

TestCertificate TestCa::selfSignedCodeSigning(const std::string& commonName)
{
    KeyPtr key = newKey();
    // The empty options take the defaults, valid from one day ago for 365 days; CN and O are both
    // the common name, and the subject is also the issuer.
    CertPtr cert = makeCertificate(key.get(), commonName, commonName, nullptr, key.get(), {},
                                   {{NID_basic_constraints, "CA:FALSE"},
                                    {NID_key_usage, "critical,digitalSignature"},
                                    {NID_ext_key_usage, "codeSigning"},
                                    {NID_subject_key_identifier, "hash"}});
    if (!cert) return {};
    TestCertificate out{certPemOf(cert.get()), keyPemOf(key.get()), {}};
    // Nothing is above it, so the chain is the certificate alone.
    out.chainPem = out.certPem;
    return out;
}

std::string TestCa::caPem() const
{
    // caPem and keyPem encode the held objects again on each call.
    return valid() ? certPemOf(state_->cert.get()) : std::string();
}

std::string TestCa::keyPem() const
{
    return valid() ? keyPemOf(state_->key.get()) : std::string();
}

std::string TestCa::rootPem() const
{
    return valid() ? state_->rootPem : std::string();
}

bool TestCa::writeFiles(const std::string& folder, const std::string& name) const
{
    // For a root, <name>-root.pem has the same content as <name>.pem.
    return valid() && writeText(joinPath(folder, name + ".pem"), caPem()) &&
           writeText(joinPath(folder, name + ".key"), keyPem()) &&
           writeText(joinPath(folder, name + "-root.pem"), rootPem());
}

}  // namespace testsupport

/*
 * Builds the server's OpenSSL context from PEM text held in memory. load() replaces any earlier
 * context, reads the leaf certificate and then each further certificate of the chain, then the
 * key, and checks the key against the leaf. A failure leaves a message in error that names the
 * step and adds the oldest queued OpenSSL error.
 */
#include "HttpTlsContext.h"

#include <memory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace testsupport {
namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// Takes only the oldest queued error and then clears the queue, so errors from one step never show
// up in the message of the next.
std::string opensslError(const char* what)
{
    std::string text = what;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        text += ": ";
        text += buf;
    }
    ERR_clear_error();
    return text;
}

// The BIO reads the string's bytes in place, so the string must outlive it; in load both live
// until the function returns.
std::unique_ptr<BIO, BioFree> memoryBio(const std::string& text)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

}  // namespace

HttpTlsContext::~HttpTlsContext()
{
    SSL_CTX_free(ctx_);
}

bool HttpTlsContext::load(const std::string& certificateChainPem, const std::string& privateKeyPem, std::string& error)
{
    // Freeing first lets load run again on the same object.
    SSL_CTX_free(ctx_);
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_) {
        error = opensslError("SSL_CTX_new");
        return false;
    }
    // Clients that offer only TLS 1.0 or 1.1 fail the handshake.
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);

    auto certBio = memoryBio(certificateChainPem);
    std::unique_ptr<X509, X509Free> leaf(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    // The context takes its own reference to the leaf, so leaf can still be freed when load
    // returns.
    if (!leaf || SSL_CTX_use_certificate(ctx_, leaf.get()) != 1) {
        error = opensslError("server certificate");
        return false;
    }
    while (X509* extra = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr)) {
        // On success the context owns extra; it is freed here only when adding it failed.
        if (SSL_CTX_add0_chain_cert(ctx_, extra) != 1) {
            X509_free(extra);
            error = opensslError("certificate chain");
            return false;
        }
    }
    ERR_clear_error();  // the end of the PEM text reads as an error

    auto keyBio = memoryBio(privateKeyPem);
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    // SSL_CTX_check_private_key fails when the key does not belong to the leaf certificate.
    if (!key || SSL_CTX_use_PrivateKey(ctx_, key.get()) != 1 || SSL_CTX_check_private_key(ctx_) != 1) {
        error = opensslError("private key");
        return false;
    }
    return true;
}

}  // namespace testsupport

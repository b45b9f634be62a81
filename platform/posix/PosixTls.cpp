#include "platform/tls.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "PosixTrust.h"
#include "platform/service.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;

// Every certificate of a PEM file; an unreadable file or entry adds nothing.
void readCertificates(const char* file, std::vector<X509Ptr>* out)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(file, "r"));
    if (!bio) return;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) out->emplace_back(cert);
}

// The trust folder's .pem files, each with what tells a changed file apart: size and change time.
struct FolderListing {
    std::vector<std::string> files;  // sorted paths
    std::string signature;
};

FolderListing listFolder(const std::string& folder)
{
    FolderListing listing;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pem") listing.files.push_back(it->path().string());
    std::sort(listing.files.begin(), listing.files.end());
    listing.signature = folder;
    for (const std::string& file : listing.files) {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        listing.signature += '\n' + file + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) +
                             '.' + std::to_string(st.st_mtim.tv_nsec);
    }
    return listing;
}

// The store every TLS connection of the process verifies against: the system's roots plus the trust
// folder's, which are parsed again only when the folder's listing changes. The system's bundle is
// parsed once per process. Every root is in the store before any connection shares it: a lookup in the
// hashed folder would add certificates to the shared store while other threads verify against it,
// which OpenSSL does not guard. Connections hold a reference each, so a store replaced meanwhile lives
// on until its last connection ends.
class MachineRoots {
public:
    X509_STORE* acquire()
    {
        const FolderListing listing = listFolder(PosixTrust::defaultTrustFolder());
        std::lock_guard<std::mutex> lock(mutex_);
        if (!store_ || listing.signature != signature_) {
            StorePtr store = build(listing);
            if (!store) return nullptr;
            store_ = std::move(store);
            signature_ = listing.signature;
        }
        X509_STORE_up_ref(store_.get());
        return store_.get();
    }

private:
    StorePtr build(const FolderListing& listing)
    {
        if (!systemLoaded_) {
            if (const char* bundle = X509_get_default_cert_file()) readCertificates(bundle, &system_);
            systemLoaded_ = true;
        }
        StorePtr store(X509_STORE_new());
        if (!store) return nullptr;
        // As libcurl sets up its own stores: an intermediate in the store is an anchor too.
        X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        std::vector<X509Ptr> added;
        for (const std::string& file : listing.files) readCertificates(file.c_str(), &added);
        for (const auto* certs : {&system_, &added}) {
            for (const X509Ptr& cert : *certs) {
                // OpenSSL fills a certificate's extension cache on first use; filled here, before other
                // threads share the certificate, no verification writes into it.
                X509_check_purpose(cert.get(), -1, 0);
                X509_STORE_add_cert(store.get(), cert.get());
            }
        }
        // End-of-file and duplicate entries leave errors that are not the next caller's.
        ERR_clear_error();
        return store;
    }

    std::mutex mutex_;
    bool systemLoaded_ = false;
    std::vector<X509Ptr> system_;
    StorePtr store_;
    std::string signature_;
};

}  // namespace

TlsRoots tlsRoots()
{
    return TlsRoots();
}

bool installTlsRoots(void* sslContext)
{
    if (!sslContext) return false;
    // Never destroyed: a sender still running at exit may open a connection.
    X509_STORE* store = processLifetime<MachineRoots>().acquire();
    if (!store) return false;
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);  // takes the reference
    return true;
}

}  // namespace platform

#include "platform/tls.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// OpenSSL fills a certificate's extension cache on first use; filled before other threads share the
// certificate, no verification writes into it.
void fillExtensionCaches(const std::vector<X509Ptr>& certs)
{
    for (const X509Ptr& cert : certs) X509_check_purpose(cert.get(), -1, 0);
}

// Where OpenSSL looks for the system's roots, with the same environment overrides.
std::vector<std::string> systemRootFolders()
{
    const char* list = std::getenv(X509_get_default_cert_dir_env());
    if (!list) list = X509_get_default_cert_dir();
    std::vector<std::string> folders;
    std::string text = list ? list : "";
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start) folders.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

const char* systemRootBundle()
{
    const char* file = std::getenv(X509_get_default_cert_file_env());
    return file ? file : X509_get_default_cert_file();
}

// True when a folder holds the hashed names ("1a2b3c4d.0") that a root is found by.
bool hashedFolder(const std::string& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 10 && name.compare(8, 2, ".0") == 0 && name.find_first_not_of("0123456789abcdef") == 8)
            return true;
    }
    return false;
}

// The system's roots read from its hashed folders by the subject a chain asks for, each hash once per
// process, found or not: no process pays for parsing the whole bundle (about 20 ms of CPU) to verify
// one chain. Every root read has its extension cache filled before any store holds it.
class HashedRoots {
public:
    explicit HashedRoots(std::vector<std::string> folders) : folders_(std::move(folders)) {}

    // The roots named `name`; this object keeps them for the life of the process.
    std::vector<X509*> find(const X509_NAME* name)
    {
        int ok = 0;
        const unsigned long hash = X509_NAME_hash_ex(name, nullptr, nullptr, &ok);
        std::vector<X509*> roots;
        if (!ok) return roots;
        std::lock_guard<std::mutex> lock(mutex_);
        auto read = byHash_.find(hash);
        if (read == byHash_.end()) read = byHash_.emplace(hash, readHash(hash)).first;
        for (const X509Ptr& cert : read->second)
            if (X509_NAME_cmp(X509_get_subject_name(cert.get()), name) == 0) roots.push_back(cert.get());
        return roots;
    }

private:
    std::vector<X509Ptr> readHash(unsigned long hash) const
    {
        std::vector<X509Ptr> certs;
        for (const std::string& folder : folders_) {
            for (int i = 0;; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "/%08lx.%d", hash, i);
                const std::string path = folder + name;
                std::error_code ec;
                if (!fs::exists(path, ec)) break;
                readCertificates(path.c_str(), &certs);
            }
        }
        fillExtensionCaches(certs);
        return certs;
    }

    const std::vector<std::string> folders_;
    std::mutex mutex_;
    std::map<unsigned long, std::vector<X509Ptr>> byHash_;
};

// The store's lookup of a subject that none of its certificates has.
int lookUpSystemRoot(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* found)
{
    if (type != X509_LU_X509) return 0;
    auto* roots = static_cast<HashedRoots*>(X509_LOOKUP_get_method_data(lookup));
    // Files that are missing or end leave errors that are not the verification's.
    ERR_set_mark();
    const std::vector<X509*> named = roots->find(name);
    // Into the store, which the verification searches next for every root of that name.
    for (X509* root : named) X509_STORE_add_cert(X509_LOOKUP_get_store(lookup), root);
    ERR_pop_to_mark();
    if (named.empty() || !X509_OBJECT_set1_X509(found, named.front())) return 0;
    // The caller takes its own reference to what a lookup finds, which stays the lookup's.
    X509_free(named.front());
    return 1;
}

X509_LOOKUP_METHOD* systemRootLookup()
{
    // Never freed: stores of connections still open at exit use it.
    static X509_LOOKUP_METHOD* const method = [] {
        X509_LOOKUP_METHOD* m = X509_LOOKUP_meth_new("system roots by subject");
        if (m) X509_LOOKUP_meth_set_get_by_subject(m, lookUpSystemRoot);
        return m;
    }();
    return method;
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
// folder's, which are parsed again only when the folder's listing changes. The system's roots come
// from its hashed folders as chains ask for them (`HashedRoots`); a system without such a folder has
// its bundle parsed, once. No certificate is shared before its extension cache is filled (OpenSSL
// fills it unguarded on first use). Connections hold a reference each, so a store replaced meanwhile
// lives on until its last connection ends.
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
            std::vector<std::string> folders = systemRootFolders();
            if (std::any_of(folders.begin(), folders.end(), hashedFolder)) {
                hashed_ = std::make_unique<HashedRoots>(std::move(folders));
            } else if (const char* bundle = systemRootBundle()) {
                readCertificates(bundle, &system_);
                fillExtensionCaches(system_);
            }
            systemLoaded_ = true;
        }
        StorePtr store(X509_STORE_new());
        if (!store) return nullptr;
        // As libcurl sets up its own stores: an intermediate in the store is an anchor too.
        X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        if (hashed_ && systemRootLookup()) {
            X509_LOOKUP* lookup = X509_STORE_add_lookup(store.get(), systemRootLookup());
            if (!lookup) return nullptr;
            X509_LOOKUP_set_method_data(lookup, hashed_.get());
        }
        std::vector<X509Ptr> added;
        for (const std::string& file : listing.files) readCertificates(file.c_str(), &added);
        fillExtensionCaches(added);
        for (const auto* certs : {&system_, &added})
            for (const X509Ptr& cert : *certs) X509_STORE_add_cert(store.get(), cert.get());
        // End-of-file and duplicate entries leave errors that are not the next caller's.
        ERR_clear_error();
        return store;
    }

    std::mutex mutex_;
    bool systemLoaded_ = false;
    std::unique_ptr<HashedRoots> hashed_;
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

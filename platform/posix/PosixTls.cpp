#include "platform/tls.h"

#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "PosixTrust.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's bundle, read once: it changes only with the system's packages. Never destroyed, like
// the services, since a sender still running at exit may ask for it.
const std::string& systemBundle()
{
    static const std::string* const bundle = [] {
        const char* file = X509_get_default_cert_file();
        std::string text = file ? readFile(file) : std::string();
        if (!text.empty() && text.back() != '\n') text += '\n';
        return new std::string(std::move(text));
    }();
    return *bundle;
}

}  // namespace

TlsRoots tlsRoots()
{
    TlsRoots roots;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(PosixTrust::defaultTrustFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pem" && it->is_regular_file(ec)) files.push_back(it->path());
    if (files.empty()) return roots;  // libcurl's default roots are the system's

    std::sort(files.begin(), files.end());
    roots.caBundlePem = systemBundle();
    for (const auto& file : files) {
        std::string pem = readFile(file);
        if (!pem.empty() && pem.back() != '\n') pem += '\n';
        roots.caBundlePem += pem;
    }
    return roots;
}

}  // namespace platform

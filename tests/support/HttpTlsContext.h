#pragma once
// The server side of TLS for the test HTTP server: an OpenSSL context made from PEM text.
#include <string>

struct ssl_ctx_st;

namespace testsupport {

class HttpTlsContext {
public:
    HttpTlsContext() = default;
    ~HttpTlsContext();
    HttpTlsContext(const HttpTlsContext&) = delete;
    HttpTlsContext& operator=(const HttpTlsContext&) = delete;

    // certificateChainPem: the server certificate first, then any intermediates.
    bool load(const std::string& certificateChainPem, const std::string& privateKeyPem, std::string& error);
    ssl_ctx_st* get() const { return ctx_; }

private:
    ssl_ctx_st* ctx_ = nullptr;
};

}  // namespace testsupport

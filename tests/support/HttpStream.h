#pragma once
// One accepted connection of the test HTTP server, plain or TLS. TLS runs over memory BIOs so that every
// byte still goes through the non-blocking socket: waits stay short and end when the server stops.
#include <atomic>
#include <chrono>
#include <cstddef>

#include "HttpSocket.h"

struct ssl_st;
struct bio_st;
struct ssl_ctx_st;

namespace testsupport {

class HttpStream {
public:
    static constexpr long Timeout = -1;
    static constexpr long Failed = -2;
    // A wait with this time-out ends only with data, the peer's close or the server's stop.
    static constexpr std::chrono::milliseconds NoTimeout{-1};

    HttpStream(HttpSocket socket, ssl_ctx_st* tls, const std::atomic<bool>& stopping);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    bool handshake(std::chrono::milliseconds timeout);
    // The TLS handshake resumed an earlier session instead of a full one.
    bool resumedSession() const;

    // Bytes read (> 0), 0 when the peer closed, Timeout, or Failed (also when the server stops).
    long read(char* buffer, std::size_t size, std::chrono::milliseconds timeout);
    bool writeAll(const char* data, std::size_t size);

    // Orderly end: close_notify for TLS, then FIN, then a short drain so the peer reads all we sent.
    void close();

private:
    using Clock = std::chrono::steady_clock;
    long rawRead(char* buffer, std::size_t size, Clock::time_point deadline, bool bounded);
    bool rawWrite(const char* data, std::size_t size);
    long fillTls(Clock::time_point deadline, bool bounded);
    bool flushTls();

    HttpSocket socket_;
    ssl_st* ssl_ = nullptr;
    bio_st* in_ = nullptr;   // owned by ssl_
    bio_st* out_ = nullptr;  // owned by ssl_
    bool established_ = false;
    bool broken_ = false;  // TLS was asked for but could not be set up
    const std::atomic<bool>& stopping_;
};

}  // namespace testsupport

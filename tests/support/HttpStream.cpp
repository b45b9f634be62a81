/*
 * Turns an accepted HttpSocket into a byte stream for the test server, either plain or as the
 * server side of TLS. For TLS, OpenSSL works only on two memory BIOs: fillTls moves received
 * socket bytes into the input BIO and flushTls sends what OpenSSL left in the output BIO. Every
 * socket wait lasts at most SliceMs and checks the shared stopping flag between slices, so a
 * stopping server is not held up.
 */
#include "HttpStream.h"

#include <algorithm>
#include <utility>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace testsupport {
namespace {
constexpr int SliceMs = 50;
constexpr std::size_t TlsPiece = 64 * 1024;
}  // namespace

HttpStream::HttpStream(HttpSocket socket, ssl_ctx_st* tls, const std::atomic<bool>& stopping)
    : socket_(std::move(socket)),
      stopping_(stopping)
{
    // Without a context the stream stays plain; if the SSL object or either BIO cannot be made,
    // the stream is broken and handshake fails.
    if (!tls) return;
    ssl_ = SSL_new(tls);
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    if (!ssl_ || !in_ || !out_) {
        SSL_free(ssl_);
        BIO_free(in_);
        BIO_free(out_);
        ssl_ = nullptr;
        in_ = out_ = nullptr;
        broken_ = true;
        return;
    }
    // SSL_set_bio hands both BIOs to the SSL object, which is why the destructor frees only ssl_.
    SSL_set_bio(ssl_, in_, out_);
    SSL_set_accept_state(ssl_);
}

HttpStream::~HttpStream()
{
    SSL_free(ssl_);
    ERR_clear_error();
}

bool HttpStream::handshake(std::chrono::milliseconds timeout)
{
    if (broken_) return false;
    if (!ssl_) return true;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const int r = SSL_do_handshake(ssl_);
        // Output of each handshake step is sent before its result is examined, so the peer gets
        // its messages even when the step wants more input.
        if (!flushTls()) return false;
        if (r == 1) {
            established_ = true;
            return true;
        }
        if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return false;
        if (fillTls(deadline, true) <= 0) return false;
    }
}

bool HttpStream::resumedSession() const
{
    return ssl_ && established_ && SSL_session_reused(ssl_) == 1;
}

long HttpStream::read(char* buffer, std::size_t size, std::chrono::milliseconds timeout)
{
    // A negative timeout means no deadline: waits repeat in 50 ms slices until data, the peer's
    // close or stopping.
    const bool bounded = timeout.count() >= 0;
    const auto deadline = bounded ? Clock::now() + timeout : Clock::time_point::max();
    if (!ssl_) return rawRead(buffer, size, deadline, bounded);
    for (;;) {
        const int r = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
        if (r > 0) return flushTls() ? r : Failed;
        const int error = SSL_get_error(ssl_, r);
        // The peer's TLS close notice is reported like a plain end of stream, as 0.
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error != SSL_ERROR_WANT_READ || !flushTls()) return Failed;
        const long n = fillTls(deadline, bounded);
        if (n <= 0) return n;
    }
}

bool HttpStream::writeAll(const char* data, std::size_t size)
{
    if (!ssl_) return rawWrite(data, size);
    while (size > 0) {
        // At most 64 KiB is encrypted at a time and flushed to the socket before the next piece,
        // so output does not pile up in the memory BIO.
        const int piece = static_cast<int>(std::min(size, TlsPiece));
        const int r = SSL_write(ssl_, data, piece);
        if (r <= 0 || !flushTls()) return false;
        data += r;
        size -= static_cast<std::size_t>(r);
    }
    return true;
}

void HttpStream::close()
{
    if (!socket_.valid()) return;
    if (ssl_ && established_) {
        SSL_shutdown(ssl_);
        flushTls();
    }
    socket_.shutdownSend();
    // When stopping, the drain is skipped so that closing does not wait up to 200 ms per
    // connection.
    if (!stopping_.load()) {
        // Closing with unread input makes some stacks reset the connection, which can discard the
        // answer the peer has not read yet.
        char sink[4096];
        const auto deadline = Clock::now() + std::chrono::milliseconds(200);
        while (rawRead(sink, sizeof sink, deadline, true) > 0) {}
    }
    socket_.close();
}

long HttpStream::rawRead(char* buffer, std::size_t size, Clock::time_point deadline, bool bounded)
{
    for (;;) {
        const long r = socket_.receiveSome(buffer, size);
        if (r >= 0) return r;
        if (r == HttpSocket::Failed || stopping_.load()) return Failed;
        int wait = SliceMs;
        if (bounded) {
            // The wait is the smaller of the time left and one slice: 120 ms left gives a 50 ms
            // wait; none left returns Timeout.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Timeout;
            wait = static_cast<int>(std::min<long long>(left, SliceMs));
        }
        // A timed-out wait just loops back to try receiving again.
        if (socket_.waitReadable(wait) == HttpSocket::Wait::Error) return Failed;
    }
}

bool HttpStream::rawWrite(const char* data, std::size_t size)
{
    while (size > 0) {
        const long r = socket_.sendSome(data, size);
        if (r > 0) {
            data += r;
            size -= static_cast<std::size_t>(r);
            continue;
        }
        if (r == HttpSocket::Failed || stopping_.load()) return false;
        if (socket_.waitWritable(SliceMs) == HttpSocket::Wait::Error) return false;
    }
    return true;
}

long HttpStream::fillTls(Clock::time_point deadline, bool bounded)
{
    char buffer[16 * 1024];
    const long r = rawRead(buffer, sizeof buffer, deadline, bounded);
    // A memory BIO is expected to take the whole chunk; a short write counts as failure.
    if (r > 0 && BIO_write(in_, buffer, static_cast<int>(r)) != r) return Failed;
    return r;
}

bool HttpStream::flushTls()
{
    char buffer[16 * 1024];
    while (BIO_ctrl_pending(out_) > 0) {
        const int n = BIO_read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        if (!rawWrite(buffer, static_cast<std::size_t>(n))) return false;
    }
    return true;
}

}  // namespace testsupport

#include "HttpSocket.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace testsupport {

#ifdef _WIN32
namespace {
using Native = SOCKET;
bool lastErrorWouldBlock()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
void closeNative(Native s)
{
    ::closesocket(s);
}
bool setNonBlocking(Native s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
HttpSocket::Wait waitFor(Native s, bool write, int milliseconds)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(s, &errors);
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int r = ::select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &tv);
    if (r < 0) return HttpSocket::Wait::Error;
    if (r == 0) return HttpSocket::Wait::Timeout;
    // An exceptional socket is reported as ready; the next call then reports the failure itself.
    return HttpSocket::Wait::Ready;
}
}  // namespace

HttpSocket::Library::Library()
{
    WSADATA data;
    ok_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

HttpSocket::Library::~Library()
{
    if (ok_) ::WSACleanup();
}
#else
namespace {
using Native = int;
bool lastErrorWouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
void closeNative(Native s)
{
    ::close(s);
}
bool setNonBlocking(Native s)
{
    const int flags = ::fcntl(s, F_GETFL, 0);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
HttpSocket::Wait waitFor(Native s, bool write, int milliseconds)
{
    pollfd p{};
    p.fd = s;
    p.events = write ? POLLOUT : POLLIN;
    const int r = ::poll(&p, 1, milliseconds);
    if (r < 0) return errno == EINTR ? HttpSocket::Wait::Timeout : HttpSocket::Wait::Error;
    return r == 0 ? HttpSocket::Wait::Timeout : HttpSocket::Wait::Ready;
}
}  // namespace

HttpSocket::Library::Library() : ok_(true) {}
HttpSocket::Library::~Library() = default;
#endif

namespace {
Native native(std::uintptr_t h)
{
    return static_cast<Native>(h);
}
}  // namespace

HttpSocket::~HttpSocket()
{
    close();
}

HttpSocket::HttpSocket(HttpSocket&& other) noexcept : handle_(std::exchange(other.handle_, Invalid)) {}

HttpSocket& HttpSocket::operator=(HttpSocket&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, Invalid);
    }
    return *this;
}

bool HttpSocket::listenLoopback(std::uint16_t port, std::string& error)
{
    close();
    Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#ifdef _WIN32
    if (s == INVALID_SOCKET) {
#else
    if (s < 0) {
#endif
        error = "socket() failed";
        return false;
    }
    handle_ = static_cast<std::uintptr_t>(s);
#ifndef _WIN32
    // A fixed port must be reusable right after the previous run's connections linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "cannot bind 127.0.0.1:" + std::to_string(port);
        close();
        return false;
    }
    if (::listen(s, 128) != 0 || !setNonBlocking(s)) {
        error = "listen() failed";
        close();
        return false;
    }
    return true;
}

std::uint16_t HttpSocket::localPort() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (!valid() || ::getsockname(native(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

HttpSocket HttpSocket::accept()
{
    if (!valid()) return {};
    Native c = ::accept(native(handle_), nullptr, nullptr);
#ifdef _WIN32
    if (c == INVALID_SOCKET) return {};
#else
    if (c < 0) return {};
#endif
    HttpSocket accepted(static_cast<std::uintptr_t>(c));
    if (!setNonBlocking(c)) return {};
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return accepted;
}

HttpSocket::Wait HttpSocket::waitReadable(int milliseconds) const
{
    return valid() ? waitFor(native(handle_), false, milliseconds) : Wait::Error;
}

HttpSocket::Wait HttpSocket::waitWritable(int milliseconds) const
{
    return valid() ? waitFor(native(handle_), true, milliseconds) : Wait::Error;
}

long HttpSocket::receiveSome(void* buffer, std::size_t size)
{
    if (!valid()) return Failed;
    const int chunk = static_cast<int>(size > (1u << 30) ? (1u << 30) : size);
    const auto r = ::recv(native(handle_), static_cast<char*>(buffer), chunk, 0);
    if (r > 0) return static_cast<long>(r);
    if (r == 0) return 0;
    return lastErrorWouldBlock() ? WouldBlock : Failed;
}

long HttpSocket::sendSome(const void* data, std::size_t size)
{
    if (!valid()) return Failed;
    const int chunk = static_cast<int>(size > (1u << 30) ? (1u << 30) : size);
#ifdef _WIN32
    const int flags = 0;
#else
    const int flags = MSG_NOSIGNAL;  // a client that went away must not kill the test process
#endif
    const auto r = ::send(native(handle_), static_cast<const char*>(data), chunk, flags);
    if (r >= 0) return static_cast<long>(r);
    return lastErrorWouldBlock() ? WouldBlock : Failed;
}

void HttpSocket::shutdownSend()
{
    if (!valid()) return;
#ifdef _WIN32
    ::shutdown(native(handle_), SD_SEND);
#else
    ::shutdown(native(handle_), SHUT_WR);
#endif
}

void HttpSocket::close()
{
    if (valid()) closeNative(native(std::exchange(handle_, Invalid)));
}

}  // namespace testsupport

#pragma once
// A non-blocking TCP socket on the loopback interface, Winsock or POSIX underneath. Internal to the test
// HTTP server; every wait is short so that callers can look at their stop flag between waits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

class HttpSocket {
public:
    enum class Wait { Ready, Timeout, Error };
    static constexpr long WouldBlock = -1;
    static constexpr long Failed = -2;

    // Keeps the socket library loaded (WSAStartup on Windows) while an instance lives.
    class Library {
    public:
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
        bool ok() const { return ok_; }

    private:
        bool ok_ = false;
    };

    HttpSocket() = default;
    ~HttpSocket();
    HttpSocket(HttpSocket&& other) noexcept;
    HttpSocket& operator=(HttpSocket&& other) noexcept;
    HttpSocket(const HttpSocket&) = delete;
    HttpSocket& operator=(const HttpSocket&) = delete;

    // Binds 127.0.0.1:port (0 = ephemeral) and listens.
    bool listenLoopback(std::uint16_t port, std::string& error);
    std::uint16_t localPort() const;

    // An accepted connection, already non-blocking; invalid when none is waiting.
    HttpSocket accept();

    Wait waitReadable(int milliseconds) const;
    Wait waitWritable(int milliseconds) const;

    // Bytes moved (> 0), 0 when the peer closed (receive only), WouldBlock or Failed.
    long receiveSome(void* buffer, std::size_t size);
    long sendSome(const void* data, std::size_t size);

    void shutdownSend();
    void close();
    bool valid() const { return handle_ != Invalid; }

private:
    static constexpr std::uintptr_t Invalid = ~static_cast<std::uintptr_t>(0);
    explicit HttpSocket(std::uintptr_t handle) : handle_(handle) {}
    std::uintptr_t handle_ = Invalid;
};

}  // namespace testsupport

// MD5 by the system's cryptographic provider: CryptoAPI on Windows, OpenSSL in the Linux layer.
// The steps keep the provider's order (context, hash object, data, value) so a caller can tell
// which one failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

constexpr std::size_t Md5DigestBytes = 16;

// One hash object; destroying it destroys the hash and releases its context.
class Md5Hash {
public:
    virtual ~Md5Hash() = default;
    virtual Win32Error hashData(const void* data, std::size_t size) = 0;
    // The 16 digest bytes; the object takes no more data afterwards.
    virtual Win32Error hashValue(std::uint8_t digest[Md5DigestBytes]) = 0;
};

struct Md5Start {
    Win32Error contextError = err::Success;  // the provider's context could not be had
    Win32Error hashError = err::Success;     // the context was had, the hash object not
    std::unique_ptr<Md5Hash> hash;           // set exactly when both errors are Success
};

class Crypto {
public:
    virtual ~Crypto() = default;
    // A verify-only context of the default full RSA provider and an MD5 hash object in it.
    virtual Md5Start beginMd5() = 0;
};

inline Crypto& crypto()
{
    return Service<Crypto>::get();
}

}  // namespace platform

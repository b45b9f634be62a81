// MD5 through CryptoAPI: a verify-only context (no key container) and a CALG_MD5 hash object.
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <limits>

#include "platform/crypto.h"

namespace platform {
namespace {

// Works out MD5 digests through CryptoAPI. beginMd5 gets a verify-only provider and makes an MD5
// hash object on it, then hands both handles to a Win32Md5Hash, which owns them and frees the hash
// before the context. Callers call hashData as often as needed, then read the digest with
// hashValue. If either step of beginMd5 fails, its code goes into contextError or hashError and
// hash stays empty.
class Win32Md5Hash final : public Md5Hash {
public:
    Win32Md5Hash(HCRYPTPROV provider, HCRYPTHASH hash) : provider_(provider), hash_(hash) {}

    ~Win32Md5Hash() override
    {
        ::CryptDestroyHash(hash_);
        ::CryptReleaseContext(provider_, 0);
    }

    Win32Error hashData(const void* data, std::size_t size) override
    {
        const auto* bytes = static_cast<const BYTE*>(data);
        // CryptHashData takes a DWORD length.
        while (size > 0) {
            // A pass hashes at most DWORD max bytes: 5,000,000,000 bytes go in as 4,294,967,295
            // and then 705,032,705.
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
            if (!::CryptHashData(hash_, bytes, piece, 0)) return ::GetLastError();
            bytes += piece;
            size -= piece;
        }
        return err::Success;
    }

    Win32Error hashValue(std::uint8_t digest[Md5DigestBytes]) override
    {
        // length goes in as the buffer's size and comes back as the bytes written.
        DWORD length = Md5DigestBytes;
        if (!::CryptGetHashParam(hash_, HP_HASHVAL, digest, &length, 0)) return ::GetLastError();
        return err::Success;
    }

private:
    HCRYPTPROV provider_;
    HCRYPTHASH hash_;
};

class Win32Crypto final : public Crypto {
public:
    Md5Start beginMd5() override
    {
        Md5Start start;
        HCRYPTPROV provider = 0;
        if (!::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
            start.contextError = ::GetLastError();
            return start;
        }
        HCRYPTHASH hash = 0;
        if (!::CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
            start.hashError = ::GetLastError();
            ::CryptReleaseContext(provider, 0);
            return start;
        }
        start.hash = std::make_unique<Win32Md5Hash>(provider, hash);
        return start;
    }
};

}  // namespace

template <>
Crypto& defaultService<Crypto>()
{
    return processLifetime<Win32Crypto>();
}

}  // namespace platform

// MD5 in the Linux layer: OpenSSL's digest in place of the system provider.
#include <openssl/evp.h>

#include "platform/crypto.h"

namespace platform {
namespace {

// Owns the OpenSSL context and frees it on destruction; once hashValue has been called, every
// further call answers InvalidParameter.
class PosixMd5Hash final : public Md5Hash {
public:
    explicit PosixMd5Hash(EVP_MD_CTX* context) : context_(context) {}
    ~PosixMd5Hash() override { EVP_MD_CTX_free(context_); }

    Win32Error hashData(const void* data, std::size_t size) override
    {
        if (finished_) return err::InvalidParameter;
        return EVP_DigestUpdate(context_, data, size) == 1 ? err::Success : err::InvalidData;
    }

    Win32Error hashValue(std::uint8_t digest[Md5DigestBytes]) override
    {
        if (finished_) return err::InvalidParameter;
        // Marked finished before finalizing, so a failed final also ends this hash.
        finished_ = true;
        unsigned int length = 0;
        // Success needs both OpenSSL's 1 and exactly Md5DigestBytes written.
        return EVP_DigestFinal_ex(context_, digest, &length) == 1 && length == Md5DigestBytes ? err::Success
                                                                                              : err::InvalidData;
    }

private:
    EVP_MD_CTX* context_;
    bool finished_ = false;
};

class PosixCrypto final : public Crypto {
public:
    // An allocation failure goes to contextError and a refused MD5 initialisation to hashError,
    // with the context freed; only success fills hash.
    Md5Start beginMd5() override
    {
        Md5Start start;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        if (!context) {
            start.contextError = err::NotEnoughMemory;
            return start;
        }
        if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
            EVP_MD_CTX_free(context);
            start.hashError = err::NotSupported;
            return start;
        }
        start.hash = std::make_unique<PosixMd5Hash>(context);
        return start;
    }
};

}  // namespace

template <>
Crypto& defaultService<Crypto>()
{
    return processLifetime<PosixCrypto>();
}

}  // namespace platform

// MD5 message digest (RFC 1321), fed in pieces of any size; 64-bit message lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5();
    void update(const void* data, size_t length);
    // The 16 digest bytes; the object is spent afterwards.
    void final(uint8_t digest[16]);
    // 32 lower-case hexadecimal digits of the digest.
    std::string hexFinal();

private:
    void transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint8_t block_[64];
    uint64_t bitLength_ = 0;
    size_t blockUsed_ = 0;
};

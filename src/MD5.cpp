/*
 * Computes MD5 digests in pieces. update collects input in the 64-byte block_ and runs transform
 * on each full block, carrying blockUsed_ and the running bitLength_ from call to call. final
 * sends the padding and the bit length through update, so the last block or two reach transform,
 * then reads out the four state words. hexFinal wraps final, so only one of the two may be called,
 * once, at the end, and no update may follow.
 */
#include "src/MD5.h"

#include <cstring>

namespace {

// The sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|).
const uint32_t T[64] = {0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
                        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
                        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
                        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
                        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
                        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
                        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
                        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

// The chaining state starts at the four words the MD5 standard fixes; block_ starts zeroed.
MD5::MD5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, block_{} {}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    // The block is read as sixteen little-endian 32-bit words: bytes 01 02 03 04 give x[0] =
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;

    // The rounds work on copies; adding them back at the end chains this block onto all earlier
    // ones.
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Written out step by step: the digest of a multi-GiB download stays quick in unoptimised builds too.
#define F(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define G(x, y, z) (((x) & (z)) | ((y) & ~(z)))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))
// A step adds the round function, one message word and one constant to a register, rotates it left
// by s and adds the next register; s runs from 4 to 23, never 0 or 32, so neither shift in the
// rotation is undefined.
#define STEP(f, a, b, c, d, xk, s, t) \
    a += f(b, c, d) + (xk) + (t);     \
    a = b + ((a << (s)) | (a >> (32 - (s))))
    // Round one takes the words in order; the target register cycles a, d, c, b, so each step
    // feeds the next.
    STEP(F, a, b, c, d, x[0], 7, T[0]);
    STEP(F, d, a, b, c, x[1], 12, T[1]);
    STEP(F, c, d, a, b, x[2], 17, T[2]);
    STEP(F, b, c, d, a, x[3], 22, T[3]);
    STEP(F, a, b, c, d, x[4], 7, T[4]);
    STEP(F, d, a, b, c, x[5], 12, T[5]);
    STEP(F, c, d, a, b, x[6], 17, T[6]);
    STEP(F, b, c, d, a, x[7], 22, T[7]);
    STEP(F, a, b, c, d, x[8], 7, T[8]);
    STEP(F, d, a, b, c, x[9], 12, T[9]);
    STEP(F, c, d, a, b, x[10], 17, T[10]);
    STEP(F, b, c, d, a, x[11], 22, T[11]);
    STEP(F, a, b, c, d, x[12], 7, T[12]);
    STEP(F, d, a, b, c, x[13], 12, T[13]);
    STEP(F, c, d, a, b, x[14], 17, T[14]);
    STEP(F, b, c, d, a, x[15], 22, T[15]);
    // Round two takes word (1 + 5i) mod 16 at step i; rounds three and four take (5 + 3i) and 7i
    // mod 16.
    STEP(G, a, b, c, d, x[1], 5, T[16]);
    STEP(G, d, a, b, c, x[6], 9, T[17]);
    STEP(G, c, d, a, b, x[11], 14, T[18]);
    STEP(G, b, c, d, a, x[0], 20, T[19]);
    STEP(G, a, b, c, d, x[5], 5, T[20]);
    STEP(G, d, a, b, c, x[10], 9, T[21]);
    STEP(G, c, d, a, b, x[15], 14, T[22]);
    STEP(G, b, c, d, a, x[4], 20, T[23]);
    STEP(G, a, b, c, d, x[9], 5, T[24]);
    STEP(G, d, a, b, c, x[14], 9, T[25]);
    STEP(G, c, d, a, b, x[3], 14, T[26]);
    STEP(G, b, c, d, a, x[8], 20, T[27]);
    STEP(G, a, b, c, d, x[13], 5, T[28]);
    STEP(G, d, a, b, c, x[2], 9, T[29]);
    STEP(G, c, d, a, b, x[7], 14, T[30]);
    STEP(G, b, c, d, a, x[12], 20, T[31]);
    STEP(H, a, b, c, d, x[5], 4, T[32]);
    STEP(H, d, a, b, c, x[8], 11, T[33]);
    STEP(H, c, d, a, b, x[11], 16, T[34]);
    STEP(H, b, c, d, a, x[14], 23, T[35]);
    STEP(H, a, b, c, d, x[1], 4, T[36]);
    STEP(H, d, a, b, c, x[4], 11, T[37]);
    STEP(H, c, d, a, b, x[7], 16, T[38]);
    STEP(H, b, c, d, a, x[10], 23, T[39]);
    STEP(H, a, b, c, d, x[13], 4, T[40]);
    STEP(H, d, a, b, c, x[0], 11, T[41]);
    STEP(H, c, d, a, b, x[3], 16, T[42]);
    STEP(H, b, c, d, a, x[6], 23, T[43]);
    STEP(H, a, b, c, d, x[9], 4, T[44]);
    STEP(H, d, a, b, c, x[12], 11, T[45]);
    STEP(H, c, d, a, b, x[15], 16, T[46]);
    STEP(H, b, c, d, a, x[2], 23, T[47]);
    STEP(I, a, b, c, d, x[0], 6, T[48]);
    STEP(I, d, a, b, c, x[7], 10, T[49]);
    STEP(I, c, d, a, b, x[14], 15, T[50]);
    STEP(I, b, c, d, a, x[5], 21, T[51]);
    STEP(I, a, b, c, d, x[12], 6, T[52]);
    STEP(I, d, a, b, c, x[3], 10, T[53]);
    STEP(I, c, d, a, b, x[10], 15, T[54]);
    STEP(I, b, c, d, a, x[1], 21, T[55]);
    STEP(I, a, b, c, d, x[8], 6, T[56]);
    STEP(I, d, a, b, c, x[15], 10, T[57]);
    STEP(I, c, d, a, b, x[6], 15, T[58]);
    STEP(I, b, c, d, a, x[13], 21, T[59]);
    STEP(I, a, b, c, d, x[4], 6, T[60]);
    STEP(I, d, a, b, c, x[11], 10, T[61]);
    STEP(I, c, d, a, b, x[2], 15, T[62]);
    STEP(I, b, c, d, a, x[9], 21, T[63]);
#undef STEP
#undef F
#undef G
#undef H
#undef I
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Counted before any copying; final relies on this holding the message length in bits, modulo
    // 2^64.
    bitLength_ += static_cast<uint64_t>(length) * 8;
    // First top up a partly filled block: with 60 bytes held and 100 given, take is 4, the block
    // is hashed and 96 bytes remain.
    if (blockUsed_ > 0) {
        const size_t take = length < 64 - blockUsed_ ? length : 64 - blockUsed_;
        std::memcpy(block_ + blockUsed_, bytes, take);
        blockUsed_ += take;
        bytes += take;
        length -= take;
        // Still short of 64 means all the input went into the block.
        if (blockUsed_ < 64) return;
        transform(block_);
        blockUsed_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory: one block of the 96, leaving 32.
    for (; length >= 64; bytes += 64, length -= 64) transform(bytes);
    // Only the remainder, 0 to 63 bytes, is kept for the next call or for final.
    std::memcpy(block_, bytes, length);
    blockUsed_ = length;
}

void MD5::final(uint8_t digest[16])
{
    uint8_t lengthBytes[8];
    // Taken before the padding goes through update, which adds to bitLength_; laid out low byte
    // first.
    for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bitLength_ >> (8 * i));
    // One 0x80 byte, zeros up to 56 bytes into a block, then the length (an extra block when
    // fewer than nine bytes are left in the last one).
    static const uint8_t padding[64] = {0x80};
    // The padding ends 56 bytes into a block so that the 8 length bytes fill it: 10 bytes held
    // give 46, and 60 held give 60 (4 to finish this block, 56 in the next). padLength stays
    // within 1 to 64, so padding is never read past its end.
    const size_t padLength = blockUsed_ < 56 ? 56 - blockUsed_ : 120 - blockUsed_;
    const uint64_t bits = bitLength_;
    update(padding, padLength);
    update(lengthBytes, 8);
    // update also counted the padding and the length bytes; this sets bitLength_ back to the
    // message's own length.
    bitLength_ = bits;
    // Each state word goes out low byte first, in the order a, b, c, d.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
}

std::string MD5::hexFinal()
{
    uint8_t digest[16];
    final(digest);
    static const char* digits = "0123456789abcdef";
    std::string text;
    // High nibble first, so 0x3a becomes "3a".
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

/*
 * Produces a repeatable byte stream from a seed without storing it. Each aligned 8-byte block is
 * one 64-bit word mixed from the seed and the block index, and byte offset is taken from that word
 * low byte first. fillGenerated does unaligned head and tail bytes singly and whole blocks a word
 * at a time, and the other functions build on it, so every entry point gives the same byte for the
 * same (seed, offset).
 */
#include "HttpGeneratedContent.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace testsupport {
namespace {

// One 64-bit word per 8-byte block keeps bulk fills fast enough for multi-GiB transfers.
std::uint64_t blockWord(std::uint64_t seed, std::uint64_t block)
{
    std::uint64_t z = seed * 0xD1B54A32D192ED03ull + block * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint8_t generatedByte(std::uint64_t seed, std::uint64_t offset)
{
    // Byte k of block offset/8 is bits 8k..8k+7 of its word; offset 13 is byte 5 of block 1.
    return static_cast<std::uint8_t>(blockWord(seed, offset / 8) >> (8 * (offset % 8)));
}

void fillGenerated(std::uint64_t seed, std::uint64_t offset, void* out, std::size_t count)
{
    auto* dst = static_cast<std::uint8_t*>(out);
    // Bytes up to the next multiple of 8 come one at a time: offset 5, count 20 gives 3 single
    // bytes, 2 whole blocks and 1 tail byte.
    while (count > 0 && offset % 8 != 0) {
        *dst++ = generatedByte(seed, offset++);
        --count;
    }
    std::uint64_t block = offset / 8;
    while (count >= 8) {
        const std::uint64_t w = blockWord(seed, block++);
        for (int k = 0; k < 8; ++k) dst[k] = static_cast<std::uint8_t>(w >> (8 * k));
        dst += 8;
        count -= 8;
    }
    offset = block * 8;
    for (std::size_t k = 0; k < count; ++k) dst[k] = generatedByte(seed, offset + k);
}

std::string generatedBytes(std::uint64_t seed, std::uint64_t offset, std::size_t count)
{
    std::string out(count, '\0');
    if (count > 0) fillGenerated(seed, offset, &out[0], count);
    return out;
}

std::int64_t firstGeneratedMismatch(std::uint64_t seed, std::uint64_t offset, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Expected bytes are generated 64 KiB at a time and each chunk is checked with one memcmp;
    // only a differing chunk is scanned byte by byte, and the result counts from data, not from
    // offset.
    std::vector<std::uint8_t> expected(64 * 1024);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(expected.size(), count - done);
        fillGenerated(seed, offset + done, expected.data(), n);
        if (std::memcmp(expected.data(), bytes + done, n) != 0) {
            for (std::size_t k = 0; k < n; ++k)
                if (expected[k] != bytes[done + k]) return static_cast<std::int64_t>(done + k);
        }
        done += n;
    }
    return -1;
}

}  // namespace testsupport

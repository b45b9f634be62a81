#pragma once
// Content that needs no disk: byte i of a generated file is a pure function of (seed, i), so a test can
// serve files of many GiB and check any byte it downloaded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

std::uint8_t generatedByte(std::uint64_t seed, std::uint64_t offset);

// Writes bytes offset .. offset+count-1 of the generated file to out.
void fillGenerated(std::uint64_t seed, std::uint64_t offset, void* out, std::size_t count);

std::string generatedBytes(std::uint64_t seed, std::uint64_t offset, std::size_t count);

// Offset of the first byte of data[0..count) that differs from the generated file at offset, or -1
// when all match.
std::int64_t firstGeneratedMismatch(std::uint64_t seed, std::uint64_t offset, const void* data, std::size_t count);

}  // namespace testsupport

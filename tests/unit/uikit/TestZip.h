// Builds zip archives in memory for the tests: stored or deflated entries, and the raw bytes so a
// test can damage them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace uikit_test {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
};

std::vector<std::uint8_t> MakeZip(const std::vector<ZipEntry>& entries);

// A PNG of a solid colour (0xAARRGGBB), made with Cairo.
std::string MakePng(int width, int height, std::uint32_t argb);
// An uncompressed 24-bit BMP filled with one colour (0xRRGGBB) and a 2x2 block of `spot` at 0,0.
std::string MakeBmp(int width, int height, std::uint32_t rgb, std::uint32_t spot);

}  // namespace uikit_test

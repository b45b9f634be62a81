// The product's executable as the installer carries it, placed in the image at build time.
#pragma once

#include <cstddef>

namespace testinstaller {

const unsigned char* ProductImageData();
std::size_t ProductImageSize();

}  // namespace testinstaller

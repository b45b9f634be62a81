#include "ProductImage.h"

#ifdef _WIN32
#define KORVANE_READONLY_SECTION ".section .rdata,\"dr\"\n"
#else
#define KORVANE_READONLY_SECTION ".section .rodata\n"
#endif

// The assembler copies the file in; the names are given exactly so that no prefix rule applies.
asm(KORVANE_READONLY_SECTION
    ".balign 16\n"
    "korvane_product_image:\n"
    ".incbin \"" KORVANE_PRODUCT_IMAGE
    "\"\n"
    "korvane_product_image_end:\n"
    ".byte 0\n"
    ".text\n");

extern "C" const unsigned char productImageBegin[] asm("korvane_product_image");
extern "C" const unsigned char productImageEnd[] asm("korvane_product_image_end");

namespace testinstaller {

const unsigned char* ProductImageData()
{
    return productImageBegin;
}

std::size_t ProductImageSize()
{
    return static_cast<std::size_t>(productImageEnd - productImageBegin);
}

}  // namespace testinstaller

/*
 * Stores an image as a grid of 32-bit pixels in row-major order, with alpha in the top byte. When
 * the bitmap has alpha, the three colour bytes are premultiplied by it, and ColorAt undoes that on
 * read. Decode uses stb_image to turn compressed bytes into this format. Touch gives the bitmap a
 * fresh process-wide serial, and Decode, SetHasAlpha and ApplyColorKey call it, so a holder can
 * tell that the contents changed by comparing serials.
 */
#include "uikit/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <climits>

// The decoder is compiled here once, without the parts we never read.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
// The decoder rejects images larger than this on either side, so oversized input fails inside
// stbi_load_from_memory.
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace uikit {

namespace {

std::uint64_t NextSerial()
{
    // Atomic, so bitmaps made on different threads still get distinct serials; the pre-increment
    // means the first serial handed out is 1.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

Bitmap::Bitmap(int width, int height, bool hasAlpha) : hasAlpha_(hasAlpha), serial_(NextSerial())
{
    // A size that is out of range leaves the pixel store empty, but the bitmap still gets a
    // serial.
    if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) return;
    width_ = width;
    height_ = height;
    // The multiply happens in size_t so width times height cannot overflow int; 16384 by 16384 is
    // about 268 million.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
}

void Bitmap::SetHasAlpha(bool hasAlpha)
{
    if (hasAlpha_ != hasAlpha) {
        hasAlpha_ = hasAlpha;
        Touch();
    }
}

std::uint32_t Bitmap::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Color Bitmap::ColorAt(int x, int y) const
{
    std::uint32_t p = PixelAt(x, y);
    std::uint32_t a = p >> 24;
    // Without alpha, the top byte is forced to 0xFF and the channels are returned as stored.
    if (!hasAlpha_) return p | 0xFF000000u;
    // A fully transparent pixel has no recoverable colour, so 0 is returned.
    if (a == 0) return 0;
    // Un-premultiplies with rounding, clamped to 255: with a=128 and c=64, (16320+64)/128 gives
    // 128.
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void Bitmap::Touch()
{
    serial_ = NextSerial();
}

void Bitmap::ApplyColorKey(Color key)
{
    const std::uint32_t rgb = key & 0x00FFFFFFu;
    for (auto& p : pixels_) {
        // Only opaque pixels can carry the key colour exactly.
        if ((p >> 24) == 0xFF && (p & 0x00FFFFFFu) == rgb) p = 0;
    }
    // The serial is renewed even when no pixel matched the key.
    Touch();
}

bool Bitmap::Decode(const void* data, std::size_t size, Bitmap& out, std::string* error)
{
    // The size must fit int because that is what the decoder takes.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        if (error) *error = "no image data";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba =
        stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &channels, 4);
    if (!rgba) {
        if (error) *error = std::string("image does not decode: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || w > MaxDimension || h > MaxDimension) {
        stbi_image_free(rgba);
        if (error) *error = "image too large";
        return false;
    }
    Bitmap bitmap(w, h, true);
    std::uint32_t* px = bitmap.Pixels();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        // Premultiply, rounding as Cairo does.
        auto mul = [a](std::uint32_t c) {
            // This is c*a/255 with rounding, done without a division: for c=255 and a=128, t=32768
            // and (128+32768)>>8 gives 128.
            std::uint32_t t = c * a + 0x80;
            return ((t >> 8) + t) >> 8;
        };
        px[i] = (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
    }
    stbi_image_free(rgba);
    bitmap.Touch();
    // out is replaced only on success; every failure path leaves it as it was.
    out = std::move(bitmap);
    return true;
}

}  // namespace uikit

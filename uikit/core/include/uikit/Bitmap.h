// A 32-bit image in memory: the one picture type shared by the image cache, the decoders and every
// canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uikit/Types.h"

namespace uikit {

// Pixels are premultiplied ARGB in one 32-bit word each (0xAARRGGBB in a native-endian word), rows
// top to bottom, stride = width. That is the memory layout of Cairo's ARGB32 and of a GDI 32-bit
// top-down DIB, so canvases can draw it without conversion.
class Bitmap {
public:
    static constexpr int MaxDimension = 16384;  // larger images are refused, not allocated

    Bitmap() = default;
    // Transparent black; an empty bitmap when a dimension is <= 0 or above MaxDimension.
    Bitmap(int width, int height, bool hasAlpha = true);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

    // false: the picture is opaque; canvases ignore the alpha byte (the cache's "no alpha" images).
    bool HasAlpha() const { return hasAlpha_; }
    void SetHasAlpha(bool hasAlpha);

    std::uint32_t* Pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const std::uint32_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    // Premultiplied pixel; 0 outside the bitmap.
    std::uint32_t PixelAt(int x, int y) const;
    // Un-premultiplied colour (0xAARRGGBB) of a pixel; 0 outside.
    Color ColorAt(int x, int y) const;

    // Changes whenever the pixels may have changed (construction, Touch). Canvases that keep a
    // native copy (the GDI canvas) key it by this number.
    std::uint64_t Serial() const { return serial_; }
    // Call after writing through Pixels().
    void Touch();

    // Pixels of exactly this colour (alpha ignored in the comparison) become fully transparent; the
    // colour-key transparency of BMP skins (the image attribute mask='#FFFF00FF').
    void ApplyColorKey(Color key);

    // Decodes PNG, BMP, JPEG, GIF (first frame) and TGA. false with a one-line reason in `error` for
    // anything else, truncated data or a picture above MaxDimension; never throws or crashes.
    static bool Decode(const void* data, std::size_t size, Bitmap& out, std::string* error = nullptr);

private:
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = true;
    std::uint64_t serial_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace uikit

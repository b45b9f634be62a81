/*
 * Generates test data in memory: zip archives, PNGs of one colour and 24-bit BMPs. MakeZip writes
 * each entry's local header and data into the output, while it builds the matching central
 * directory record in a second buffer that points back at that header's offset. After the last
 * entry it appends the central directory and the end record. All multi-byte fields go through
 * Put16 and Put32, which write little-endian as both the zip and BMP formats require.
 */
#include "TestZip.h"

#include <cstring>

#include <cairo.h>
#include <zlib.h>

namespace uikit_test {

namespace {

// Writes the low 16 bits little-endian, so 0x1234 becomes 0x34 then 0x12; higher bits are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 becomes the bytes 50 4b 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Window bits of -15 make zlib emit a raw deflate stream with no zlib header or checksum, the form
// a zip entry with method 8 holds. The buffer is sized from deflateBound plus slack, so one
// Z_FINISH call fits all the output; the buffer is then cut to total_out.
std::string RawDeflate(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::vector<std::uint8_t> MakeZip(const std::vector<ZipEntry>& entries)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const auto& e : entries) {
        // The CRC covers the uncompressed data, which is what a reader checks after inflating.
        std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        // Recorded before the header is written, for the central record's pointer back to it.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Local file header: signature, version needed 20, no flags, method 8 (deflate) or 0
        // (stored), a fixed time and date so no clock is read, CRC, stored size, original size,
        // name length and no extra field.
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, e.deflate ? 8 : 0);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, static_cast<std::uint32_t>(stored.size()));
        Put32(out, static_cast<std::uint32_t>(e.data.size()));
        Put16(out, static_cast<unsigned>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), stored.begin(), stored.end());

        // Central directory record: the local header's fields plus version made by, no comment,
        // disk 0, zero attributes and the local header's offset.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, e.deflate ? 8 : 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(stored.size()));
        Put32(central, static_cast<std::uint32_t>(e.data.size()));
        Put16(central, static_cast<unsigned>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // The central directory starts right after the last entry's data; the end record stores this
    // offset together with the directory's byte size.
    std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // End of central directory: disk 0, the entry count for this disk and in total, the
    // directory's size and offset, and no comment.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

std::string MakePng(int width, int height, std::uint32_t argb)
{
    // Paints a new ARGB32 surface in one colour, then encodes it as PNG into a string through
    // Cairo's stream writer.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    // SOURCE writes the colour as given, alpha included, instead of compositing it over the
    // surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Pulls the channels out of 0xAARRGGBB: 0xFFFF0000 gives red 1, green 0, blue 0 and alpha 1.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo calls this with each chunk of PNG bytes, and it appends the chunk to the
            // string passed as closure.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

std::string MakeBmp(int width, int height, std::uint32_t rgb, std::uint32_t spot)
{
    // Each pixel row takes 3 bytes per pixel rounded up to a multiple of 4: width 20 gives 60,
    // width 10 gives 30 rounded up to 32.
    int rowBytes = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> b;
    auto put16 = [&](unsigned v) { Put16(b, v); };
    auto put32 = [&](std::uint32_t v) { Put32(b, v); };
    b.push_back('B');
    b.push_back('M');
    // A 14-byte file header and a 40-byte info header come before the pixels, hence the total 54 +
    // rowBytes * height and the pixel offset of 54.
    put32(static_cast<std::uint32_t>(54 + rowBytes * height));
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    // A positive height declares that rows are stored bottom-up.
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(24);
    // No compression, then the pixel data size, the same resolution on both axes, and no palette
    // counts.
    put32(0);
    put32(static_cast<std::uint32_t>(rowBytes * height));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Writing y from height - 1 down to 0 stores the bottom row first, so y counts rows from the
    // top and the spot lands on the top-left 2x2 pixels.
    for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = (x < 2 && y < 2) ? spot : rgb;
            // BMP stores each pixel as blue, green, red.
            b.push_back(static_cast<std::uint8_t>(c & 0xFF));
            b.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
            b.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFF));
        }
        // Pads each row with zeros up to rowBytes.
        for (int p = width * 3; p < rowBytes; ++p) b.push_back(0);
    }
    return std::string(b.begin(), b.end());
}

}  // namespace uikit_test

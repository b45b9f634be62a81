// GUIDs: random version-4 GUIDs from the kernel's random source.
#include "platform/guid.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

// Fills 16 bytes from getrandom, sets the version and variant bits, then packs the bytes into the
// Guid fields; *guid is written only after all bytes arrived.
bool createGuid(Guid* guid)
{
    uint8_t bytes[16];
    size_t done = 0;
    // getrandom may return fewer bytes than asked, or fail with EINTR on a signal, so the loop
    // retries until 16 bytes are in; any other error gives false.
    while (done < sizeof bytes) {
        const ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Byte 6's top nibble becomes 4, the version; byte 8's top two bits become binary 10, the
    // variant.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    // Read big-endian: bytes 12 34 56 78 give data1 0x12345678.
    guid->data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    guid->data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid->data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        guid->data4[i] = bytes[8 + i];
    }
    return true;
}

}  // namespace platform

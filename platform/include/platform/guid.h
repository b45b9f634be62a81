// GUIDs (CoCreateGuid).
#pragma once

#include <cstdint>

namespace platform {

// The fields follow the system GUID's order and widths: one 32-bit field, two 16-bit fields and
// eight bytes.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};

bool createGuid(Guid* guid);

}  // namespace platform

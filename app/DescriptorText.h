// Text rules of the descriptor's two sources: numbers read the way the C library's scanf and atoi
// read them, and the product name's length limit (cut with CutToUtf16Units, app/SafeNames.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Leading white space, an optional sign, then digits up to the first other character. False (and
// `value` untouched) when no digit follows or the number does not fit in [minimum, maximum].
bool ReadDecimal(const std::string& text, int64_t minimum, int64_t maximum, int64_t* value);

// The reply's product name was decoded into 260 wide characters, terminator included.
constexpr size_t MaxSoftwareNameUnits = 259;

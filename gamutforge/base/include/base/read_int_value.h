// readIntValue: the decimal integer at the start of a value text.
#pragma once

#include <cstdint>

namespace gamutforge {

// The decimal integer at the start of a value text: leading white space is
// skipped, an optional sign taken, then digits up to the first other byte.
// No digits reads as 0. Values beyond the 32-bit range saturate at
// INT32_MIN / INT32_MAX, so long digit runs can never overflow.
int32_t readIntValue(const char* text);

}  // namespace gamutforge

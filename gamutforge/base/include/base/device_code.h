// The one 16-bit encoding of a device value in 0..1, as profile tables and tags store it.
#pragma once

#include <cstdint>

namespace gamutforge {

// floor(v * 65535 + 0.5); values outside 0..1 are held at the ends, and a
// value that is not a number encodes as 0 (no ink).
uint16_t encodeDevice(double v);

}  // namespace gamutforge

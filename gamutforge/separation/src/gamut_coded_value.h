// The four-byte number format of the gamut file.
#pragma once

#include <cstdint>

namespace gamutforge {

// The four-byte number format of the gamut file: sign byte (1 = negative),
// integer byte, then the fraction in units of 1/65536 split as 257 x high +
// low. The split never lets the low byte reach 256.
void encodeGamutValue(double value, uint8_t out[4]);
// What the workstation application reads back, in single precision.
float decodeGamutValue(const uint8_t in[4]);

}  // namespace gamutforge

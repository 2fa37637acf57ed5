// The four-byte number format of the gamut file.
#include "gamut_coded_value.h"

#include <cmath>

namespace gamutforge {

namespace {

// The largest magnitude the integer and fraction bytes can express.
constexpr double kLargestCoded = 255.0 + 65535.0 / 65536.0;

}  // namespace

void encodeGamutValue(double value, uint8_t out[4]) {
    out[0] = value < 0.0 ? 1 : 0;
    double magnitude = std::fabs(value);
    // Out-of-range or undefined inputs would overflow the integer byte;
    // saturating keeps the record well formed.
    if (!(magnitude <= kLargestCoded)) {
        magnitude = std::isnan(magnitude) ? 0.0 : kLargestCoded;
    }
    const double whole = std::floor(magnitude);
    int32_t integer = static_cast<int32_t>(whole);
    int32_t c = static_cast<int32_t>(std::ceil((magnitude - whole) * 65536.0));
    if (c >= 65536) {
        integer += 1;
        c = 0;
    } else if (c % 257 == 256) {
        c += 1;
    }
    out[1] = static_cast<uint8_t>(integer);
    out[2] = static_cast<uint8_t>(c / 257);
    out[3] = static_cast<uint8_t>(c % 257);
}

float decodeGamutValue(const uint8_t in[4]) {
    const double magnitude = in[1] + (257.0 * in[2] + in[3]) / 65536.0;
    return static_cast<float>(in[0] != 0 ? -magnitude : magnitude);
}

}  // namespace gamutforge

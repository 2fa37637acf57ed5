// The one 16-bit encoding of a device value in 0..1, as profile tables and tags store it.
#include "base/device_code.h"

#include <cmath>

namespace gamutforge {

uint16_t encodeDevice(double v) {
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 1.0) {
        return 65535;
    }
    return static_cast<uint16_t>(std::floor(v * 65535.0 + 0.5));
}

}  // namespace gamutforge

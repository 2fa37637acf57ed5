// The oracle for 16-bit table entries: the code nearest to a device value, found without the
// encoder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gamutforge {

// True when `code` is a 16-bit code nearest to `value` (0 ... 1, held at the
// ends): no other of the 65536 codes lies closer to value x 65535. At an exact
// half-way point both neighbours pass.
inline bool isNearestCode(int32_t code, double value) {
    const double target = std::clamp(value, 0.0, 1.0) * 65535.0;
    return code >= 0 && code <= 65535 && std::fabs(code - target) <= 0.5;
}

}  // namespace gamutforge

// PatchCode: a sample's device values as 16-bit ink codes.
#include "measurement/patch_code.h"

#include <cmath>
#include <cstring>

#include "measurement/measurement_set.h"

namespace gamutforge {

namespace {

// Codes are taken modulo 2^16 like any 16-bit store of the rounded value; a
// value that is not a finite number (a "nan" or overflowing cell) codes as 0
// instead of reaching an undefined conversion.
uint16_t inkCode(double value) {
    const double rounded = std::floor(value * 65535.0 + 0.5);
    if (!std::isfinite(rounded)) {
        return 0;
    }
    double wrapped = std::fmod(rounded, 65536.0);
    if (wrapped < 0.0) {
        wrapped += 65536.0;
    }
    return static_cast<uint16_t>(wrapped);
}

}  // namespace

PatchCode toPatchCode(const MeasurementSet& set, int32_t sampleIndex) {
    PatchCode code;
    code.index = static_cast<uint32_t>(sampleIndex);
    if (sampleIndex < 0 || sampleIndex >= set.sampleCount()) {
        return code;
    }
    const auto& device = set.samples[static_cast<std::size_t>(sampleIndex)].device;
    const char* space = set.fieldTable().deviceSpace;
    if (std::strcmp(space, "CMYK") == 0) {
        code.c = inkCode(device[0]);
        code.m = inkCode(device[1]);
        code.y = inkCode(device[2]);
        code.k = inkCode(device[3]);
    } else if (std::strcmp(space, "RGB") == 0) {
        code.c = static_cast<uint16_t>(65535 - inkCode(device[0]));
        code.m = static_cast<uint16_t>(65535 - inkCode(device[1]));
        code.y = static_cast<uint16_t>(65535 - inkCode(device[2]));
    }
    return code;
}

}  // namespace gamutforge

// PatchCode: a sample's device values as 16-bit ink codes.
#pragma once

#include <cstdint>

namespace gamutforge {

struct MeasurementSet;

// A sample's device values as 16-bit ink codes: 0 no ink, 65535 full ink.
struct PatchCode {
    uint16_t c = 0;
    uint16_t m = 0;
    uint16_t y = 0;
    uint16_t k = 0;
    uint32_t index = 0;  // the sample's index in its set
};

// Codes sample `sampleIndex` of a "CMYK" or "RGB" set; RGB is coded as
// inverted CMY with no black, so that more ink always means a higher code.
// Other sets, and indices outside the set, give all-zero codes.
PatchCode toPatchCode(const MeasurementSet& set, int32_t sampleIndex);

}  // namespace gamutforge

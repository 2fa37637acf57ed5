// What every parameter record must satisfy, for the parameter and tag fuzzers.
#pragma once

// What every parameter record must satisfy however its text was made: each
// field holds its default or unset value, or a value the parser accepts.
#include <cmath>
#include <cstdint>

#include "base/profile_params.h"
#include "base/separation_params.h"

namespace gamutforge {

inline bool withinOr(int32_t v, int32_t low, int32_t high, int32_t otherwise) {
    return v == otherwise || (v >= low && v <= high);
}

// A real that is unset (exactly -1) or finite within low ... high.
inline bool setWithin(double v, double low, double high) {
    return v == -1.0 || (std::isfinite(v) && v >= low && v <= high);
}

inline bool plausible(const ProfileParams& p, const ProfileParams& defaults = ProfileParams()) {
    return p.version == 400 && withinOr(p.mode, 0, 3, defaults.mode) &&
           withinOr(p.interpolation, 0, 2, defaults.interpolation) &&
           withinOr(p.smoothing, 0, 10, defaults.smoothing) &&
           withinOr(p.measSmoothing, 0, 10, defaults.measSmoothing) &&
           withinOr(p.contrast, 0, 1, defaults.contrast) &&
           withinOr(p.openShadows, 0, 100, defaults.openShadows) &&
           withinOr(p.weightLight, 0, 100, defaults.weightLight) &&
           withinOr(p.weightMid, 0, 100, defaults.weightMid) &&
           withinOr(p.weightShadow, 0, 100, defaults.weightShadow) &&
           withinOr(p.dynamicWhite, 0, 100, defaults.dynamicWhite) &&
           withinOr(p.preserveGrey, 0, 1, defaults.preserveGrey) &&
           withinOr(p.chromaTol, 0, 100, defaults.chromaTol) &&
           withinOr(p.inkLimit, 0, 400, defaults.inkLimit) &&
           withinOr(p.keepKLevels, 0, 1, defaults.keepKLevels) &&
           withinOr(p.fitAllPatches, 0, 1, defaults.fitAllPatches);
}

inline bool plausible(const SeparationParams& s) {
    return s.version == 400 && setWithin(s.inkLimit, 1.0, 4.0) && setWithin(s.gcr, 0.0, 1.0) &&
           setWithin(s.kOptimize, 0.0, 1.0) && setWithin(s.kLength, 0.0, 1.0) &&
           setWithin(s.maxK, 0.0, 1.0) && setWithin(s.chromaTolerance, 0.0, 1.0) &&
           withinOr(s.smoothing, 0, 10, -1) && withinOr(s.interpolation, 0, 2, -1) &&
           std::isfinite(s.neutralTolerance());
}

}  // namespace gamutforge

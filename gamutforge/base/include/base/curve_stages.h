// The tone-curve stages profile tables start and end with.
#pragma once

#include <functional>

#include "base/lcms_handles.h"

namespace gamutforge {

// n curves, each the two-entry table {0, 65535}; null when lcms2 refuses.
StageHandle identityCurves(int n);
// L {0, 65535}, a and b {0, 65279}: version 4 Lab, so that CLUT node j of an
// n-node a or b axis stands for 256 j / (n - 1) - 128.
StageHandle labIdentityCurves();
// Three 256-entry curves for B2A inputs: the nine darkest L codes flat at 0,
// then a ramp blending into the identity; a and b scaled to 0..65279.
StageHandle shadowCurves();
// The same with the L entries taken from `curve` (0..1 to 0..1).
StageHandle shadowCurvesFrom(const std::function<double(double)>& curve);

}  // namespace gamutforge

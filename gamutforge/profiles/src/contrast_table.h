// The contrast curve of the perceptual B2A's lightness input.
#pragma once

#include <array>

#include "tables/curve1d.h"

namespace gamutforge {

// The B2A0 shadow curve used when contrast is on: y at x = k / 255, from 0 to
// 1, below the identity in the shadows (farthest at k = 22) and above it in
// the highlights (farthest at k = 169).
extern const std::array<double, 256> contrastTable;

// contrastTable as a piecewise-linear curve over 0..1.
Curve1D contrastCurve();

}  // namespace gamutforge

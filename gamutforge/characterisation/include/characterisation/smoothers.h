// Moving-average smoothers for sampled curves and outlines.
#pragma once

#include <cstdint>

#include "tables/curve1d.h"

namespace gamutforge {

// Moving-average smoothers for sampled curves and outlines.

// Smooths values[0 ... n] in place with a centred window of half width w that
// narrows towards the ends, which keep their values.
void smoothOpen(int32_t n, double* values, int32_t w);

// Smooths values[0 ... n] in place as one period (length n) of a periodic
// sequence; index n reads as index 0.
void smoothCircular(int32_t n, double* values, int32_t w);

// The curve resampled at n + 1 even steps over its range and smoothed in
// `passes` passes whose window widens by one per pass (limited by the
// distance to the ends). The result is invalid when the curve is.
Curve1D resampleSmooth(const Curve1D& curve, int32_t n, int32_t passes);

}  // namespace gamutforge

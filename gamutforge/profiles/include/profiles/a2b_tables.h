// The A2B tables of the final profile: A2B1 from the stage-1 profile, A2B0 and A2B2 scaled.
#pragma once

#include "base/colour_arithmetic.h"

namespace gamutforge {

class Grid4D;
class InverseTable;
struct BuilderJob;

// Samples the stage-1 profile (tmpPath + outputName + ".001.icm") into
// `grid` on the final profile's device axes, each 0..1: R, G, B with a second,
// equal fourth-axis node for an RGB printer; C, M, Y, K ink for CMYK.
bool makeA2B1Table(const BuilderJob& job, Grid4D& grid);

// Fills `a2b0` and `a2b2` (the source's shape) with the source's Lab after
// black point scaling in XYZ: the printer black `blackXyz` maps to 0 and the
// D50 white stays. False when a grid cannot be made or the black point is
// not darker than white on every component.
bool makeScaledA2BTables(const ColourTriple& blackXyz, const Grid4D& source, Grid4D& a2b0,
                         Grid4D& a2b2);
// The same with the black point of the inverse.
bool makeScaledA2BTables(const InverseTable& inverse, const Grid4D& source, Grid4D& a2b0,
                         Grid4D& a2b2);

}  // namespace gamutforge

// HueCorrectionTable: keeps each colour's hue when the inverse maps it into the gamut.
#pragma once

#include "tables/grid3d.h"

namespace gamutforge {

// A 51 x 51 x 51 table over (L*, a* + 128, b* + 128) that keeps each colour's
// lightness and chroma and replaces its CIELAB hue angle by the CIECAM02 hue
// (D50 white, average surround, full adaptation). Mapping along CIECAM02 hue
// lines keeps blues from drifting towards purple as they lose chroma.
// False when lcms2 cannot set up the appearance model or the grid cannot be
// allocated; the table is then not usable.
bool buildHueCorrectionTable(Grid3D& table);

}  // namespace gamutforge

// The figure of nine a*b* gamut slices at L* 10 to 90.
#pragma once

#include <string>

#include "gamut_boundary.h"
#include "srgb_preview.h"

namespace profilereport {

// The a*b* outlines at L* 10, 20, ... 90, three by three, with the
// reference's outlines over them when `reference` is given. False when cairo
// fails.
bool drawGamutSlices(const GamutBoundary& profile, const GamutBoundary* reference,
                     const SrgbPreview& preview, std::string& svg);

}  // namespace profilereport

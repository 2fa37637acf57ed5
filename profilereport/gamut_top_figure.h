// The figure of the whole gamut seen from above.
#pragma once

#include <string>

#include "gamut_boundary.h"
#include "srgb_preview.h"

namespace profilereport {

// The whole gamut seen from above: for every hue the largest chroma at any
// L*, on a plane coloured at the lightness where this profile reaches it.
bool drawGamutTopView(const GamutBoundary& profile, const GamutBoundary* reference,
                      const SrgbPreview& preview, std::string& svg);

}  // namespace profilereport

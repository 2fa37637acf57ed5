// The figure of C, M, Y, K and total ink along the grey axis.
#pragma once

#include <string>

#include "neutral_axis.h"

namespace profilereport {

// C, M, Y, K and total ink along the neutral axis, for B2A1 (left) and B2A0
// (right): channels above, total ink below with the ink limit; the black
// point's L* is marked in every panel. `inkLimit` and `blackLightness` ≤ 0:
// not known, not drawn.
bool drawSeparation(const NeutralAxis& axis, double inkLimit, double blackLightness,
                    std::string& svg);

}  // namespace profilereport

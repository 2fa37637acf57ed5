// The gamut of a profile as the largest chroma per L* and hue, and its volume.
#pragma once

#include <string>
#include <vector>

#include "output_profile.h"

namespace profilereport {

// The gamut of a profile as the reach of its colorimetric tables. Along every
// ray from the neutral axis at constant L* and hue, the boundary is the
// largest chroma whose colour comes back through B2A1 and then A2B1 within
// ΔE*ab 2 (searched from outside inwards, so an inaccurate spot inside the
// gamut does not cut it short). The same rays serve every profile, so two
// profiles' outlines and volumes compare like with like.
struct GamutBoundary {
    static constexpr int kHues = 360;              // one ray per degree of hue
    static constexpr double kLightnessStep = 2.0;  // L* 0, 2, ... 100
    static constexpr int kLightnesses = 51;
    static constexpr double kTolerance = 2.0;    // ΔE*ab
    static constexpr double kMaxChroma = 140.0;  // where the search starts

    std::vector<double> chroma;  // kLightnesses × kHues, L* outer

    double chromaAt(int lightnessIndex, int hue) const {
        return chroma[static_cast<std::size_t>(lightnessIndex) * kHues +
                      static_cast<std::size_t>(hue)];
    }
    // Index of the ray row for an L* that lies on the grid (0, 2, ... 100).
    static int lightnessIndex(double lightness) {
        return static_cast<int>(lightness / kLightnessStep + 0.5);
    }
    // For each hue, the largest chroma over all L*: the gamut seen from above.
    std::vector<double> topOutline() const;
    // For each hue, the L* at which that largest chroma is reached.
    std::vector<double> cuspLightness() const;
    // The volume in cubic ΔE*ab: the polygon areas of the L* slices, added
    // up over L* by the trapezoid rule.
    double volume() const;
};

// False with `error` set when lcms2 cannot build the round trip.
bool computeGamutBoundary(const OutputProfile& profile, GamutBoundary& boundary,
                          std::string& error);

}  // namespace profilereport

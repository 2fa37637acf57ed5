// The gamut of a profile as the largest chroma per L* and hue, and its volume.
#pragma once

#include <string>
#include <vector>

#include "output_profile.h"

namespace profilereport {

// The gamut of a profile as the reach of its forward table: the colours A2B1
// gives for the device values the ink limit allows. The outline of every L*
// slice is held as the largest chroma along each ray from the grey axis, one
// ray per degree of hue, so two profiles' outlines and volumes compare like
// with like.
struct GamutBoundary {
    static constexpr int kHues = 360;              // one ray per degree of hue
    static constexpr double kLightnessStep = 1.0;  // L* 0, 1, ... 100
    static constexpr int kLightnesses = 101;

    std::vector<double> chroma;  // kLightnesses × kHues, L* outer

    double chromaAt(int lightnessIndex, int hue) const {
        return chroma[static_cast<std::size_t>(lightnessIndex) * kHues +
                      static_cast<std::size_t>(hue)];
    }
    // Index of the ray row for an L* that lies on the grid.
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
    // The volume the two gamuts share: on every ray the smaller chroma.
    static double sharedVolume(const GamutBoundary& a, const GamutBoundary& b);
};

// The device values a forward table is sampled over.
struct DeviceDomain {
    // The total ink the values may add up to, in percent; 0 for none (RGB
    // printers, or a limit at or above the sum of every ink at full).
    double inkLimit = 0.0;
};

// Traces the boundary from A2B1 alone: every two-dimensional face of the
// allowed device values (two inks at 0 or 100 %, or one ink so and the rest
// on the ink limit) is sampled on a fine grid, taken through A2B1, and the
// triangles between the samples are cut by every L* plane; on each ray the
// farthest cut is the boundary. False with `error` set when lcms2 cannot
// build the transform.
bool computeGamutBoundary(const OutputProfile& profile, const DeviceDomain& domain,
                          GamutBoundary& boundary, std::string& error);

}  // namespace profilereport

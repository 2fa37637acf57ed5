// The inks a CMYK profile's B2A tables put down along the grey axis.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "output_profile.h"

namespace profilereport {

using InkAmounts = std::array<double, 4>;  // C, M, Y, K in percent

// How a CMYK profile lays ink down the grey axis: L* 0, 1, ... 100 at
// a* = b* = 0 through B2A1 (colorimetric) and B2A0 (perceptual), as the
// tables hold them. lcms2's perceptual transform of a version 4 profile adds
// black-point compensation of its own, which would show less ink in the
// shadows than the table holds; that is left out here.
struct NeutralAxis {
    static constexpr int kSteps = 101;
    std::vector<InkAmounts> colorimetric;  // index = L*
    std::vector<InkAmounts> perceptual;
    bool perceptualFromB2A1 = false;  // no B2A0: lcms2 uses B2A1 for it
};

inline double totalInk(const InkAmounts& ink) {
    return ink[0] + ink[1] + ink[2] + ink[3];
}

// For CMYK printer profiles only. False with `error` set when B2A1 cannot be
// evaluated.
bool computeNeutralAxis(const OutputProfile& profile, NeutralAxis& axis, std::string& error);

// The inks B2A1 gives for one colour (relative L*a*b*).
bool inkFor(const OutputProfile& profile, double lightness, double a, double b, InkAmounts& ink);

// One ink rising while the grey gets lighter.
struct InkReversal {
    std::string table;  // "B2A1", "B2A0"
    int ink = 0;        // 0 cyan .. 3 black
    int fromLightness = 0;
    int toLightness = 0;
    double fromInk = 0.0;  // percent
    double toInk = 0.0;
    double blackFrom = 0.0;  // black over the same stretch, percent
    double blackTo = 0.0;
};

// An ink that rises by more than this many percentage points along a stretch
// of lighter and lighter greys is a reversal; smaller wiggles are the
// tables' interpolation.
constexpr double kReversalPercent = 1.0;

// Every stretch from `fromLightness` upwards where one ink keeps rising as L*
// grows, by more than kReversalPercent.
std::vector<InkReversal> findInkReversals(const NeutralAxis& axis, int fromLightness);

}  // namespace profilereport

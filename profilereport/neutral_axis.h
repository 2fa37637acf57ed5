// The inks a CMYK profile's B2A tables put down along the grey axis.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "output_profile.h"

namespace profilereport {

using InkAmounts = std::array<double, 4>;  // C, M, Y, K in percent

// How a CMYK profile lays ink down the grey axis: L* 0, 1, ... 100 at
// a* = b* = 0 through B2A1 (colorimetric) and B2A0 (perceptual).
struct NeutralAxis {
    static constexpr int kSteps = 101;
    std::vector<InkAmounts> colorimetric;  // index = L*
    std::vector<InkAmounts> perceptual;
};

inline double totalInk(const InkAmounts& ink) {
    return ink[0] + ink[1] + ink[2] + ink[3];
}

// For CMYK printer profiles only. False with `error` set when lcms2 refuses
// the tables.
bool computeNeutralAxis(const OutputProfile& profile, NeutralAxis& axis, std::string& error);

// The inks B2A1 gives for one colour (relative L*a*b*).
bool inkFor(const OutputProfile& profile, double lightness, double a, double b, InkAmounts& ink);

}  // namespace profilereport

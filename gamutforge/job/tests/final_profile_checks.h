#pragma once

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "chart_file.h"

namespace gamutforge {

// What a finished CMYK output profile does, measured through lcms2 alone.

struct ErrorStats {
    double mean = 0.0;
    double p95 = 0.0;
    double max = 0.0;
    std::size_t count = 0;
};
ErrorStats errorStats(std::vector<double> errors);
// CIEDE2000 between the colours of `a` and `b`, pair by pair.
ErrorStats deltaE2000(const std::vector<cmsCIELab>& a, const std::vector<cmsCIELab>& b);

// Ink amounts in percent, C, M, Y, K (lcms2's TYPE_CMYK_DBL).
using Cmyk = std::array<double, 4>;

// Every combination of `steps` + 1 evenly spaced amounts of the four inks.
std::vector<Cmyk> inkLattice(int steps);

// Device to Lab (D50) and back through the profile's relative colorimetric
// tables, A2B1 and B2A1, each evaluated in full by lcms2.
std::vector<cmsCIELab> deviceToLab(cmsHPROFILE profile, const std::vector<Cmyk>& inks);
std::vector<Cmyk> labToDevice(cmsHPROFILE profile, const std::vector<cmsCIELab>& colours);

// The chart's CMYK patches and their measured colours relative to paper
// white: XYZ scaled so that the mean of the unprinted patches becomes D50.
struct MeasuredPatches {
    std::vector<Cmyk> inks;
    std::vector<cmsCIELab> colours;
};
MeasuredPatches paperRelativePatches(const ChartFile& chart);

// Largest C + M + Y + K over the nodes of the B2A1 colour table (1.0 = 100 %).
double largestB2a1TotalInk(cmsHPROFILE profile);
// The ink limit the profile was separated with, from the separation
// parameter text it carries ('opz1'); 1.0 = 100 %, -1 when absent.
double separationInkLimit(cmsHPROFILE profile);

}  // namespace gamutforge

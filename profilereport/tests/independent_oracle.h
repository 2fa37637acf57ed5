#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The figures the report must show, computed here from lcms2 alone: the
// chart read by lcms2's IT8 reader, transforms built directly, statistics
// by plain sorting. Nothing of profilereport is used.

struct ExpectedStats {
    std::size_t count = 0;
    double mean = 0.0;
    double median = 0.0;
    double p95 = 0.0;
    double max = 0.0;
};

struct ExpectedAccuracy {
    ExpectedStats predicted;
    ExpectedStats roundTrip;
    std::vector<double> predictedDeltaE;  // chart order
};

// `chartPath` must carry XYZ columns. For an RGB chart and a profile on ink
// axes (`inkAxes`), device values are C = 100 % - R and so on with K = 0.
ExpectedAccuracy expectedAccuracy(const std::string& profilePath, const std::string& chartPath,
                                  bool inkAxes);

// C, M, Y, K in percent that B2A1 gives for L* 0, 1, ... 100 at a* = b* = 0.
std::vector<std::array<double, 4>> expectedNeutralInks(const std::string& profilePath);

// The text after "data" in a raw private tag; empty when absent.
std::string rawTextTag(const std::string& profilePath, const char* signature);

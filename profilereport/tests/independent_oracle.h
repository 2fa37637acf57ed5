#pragma once

#include <lcms2.h>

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
    std::vector<double> roundTripDeltaE;
    std::vector<std::array<double, 4>> device;  // as the chart gives them
};

// `chartPath` must carry XYZ columns. For an RGB chart and a profile on ink
// axes (`inkAxes`), device values are C = 100 % - R and so on with K = 0.
ExpectedAccuracy expectedAccuracy(const std::string& profilePath, const std::string& chartPath,
                                  bool inkAxes);

// C, M, Y, K in percent that B2A1 gives for L* 0, 1, ... 100 at a* = b* = 0.
std::vector<std::array<double, 4>> expectedNeutralInks(const std::string& profilePath);

// C, M, Y, K in percent that the perceptual table B2A0 holds for L* 0 .. 100
// at a* = b* = 0: lcms2's perceptual transform through a copy of the profile
// marked version 2, for which lcms2 adds no black-point compensation of its
// own. With `asLcmsPrints` the profile stays as it is (a version 4 profile
// gets lcms2's compensation).
std::vector<std::array<double, 4>> perceptualGreyInks(const std::string& profilePath,
                                                      bool asLcmsPrints);

struct ExpectedPaper {
    cmsCIELab chartPaper{};    // absolute: mean XYZ of the no-ink patches, on 0..1
    cmsCIELab profileWhite{};  // the media white tag
    double deltaE00 = 0.0;
};

// CMYK charts only.
ExpectedPaper expectedPaper(const std::string& profilePath, const std::string& chartPath);

// The text after "data" in a raw private tag; empty when absent.
std::string rawTextTag(const std::string& profilePath, const char* signature);

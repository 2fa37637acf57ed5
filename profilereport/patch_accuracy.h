// Every chart patch through the profile: prediction and round trip against the measurement.
#pragma once

#include <lcms2.h>

#include <string>
#include <vector>

#include "chart.h"
#include "delta_e_stats.h"
#include "output_profile.h"
#include "relative_lab.h"

namespace profilereport {

struct PatchAccuracy {
    cmsCIELab measured{};          // relative to the paper
    cmsCIELab predicted{};         // A2B1 of the patch's device values
    cmsCIELab roundTrip{};         // the measured colour through B2A1 and A2B1
    double predictedDeltaE = 0.0;  // CIEDE2000 measured - predicted
    double roundTripDeltaE = 0.0;  // CIEDE2000 measured - round trip
};

struct AccuracyResult {
    std::vector<PatchAccuracy> patches;  // in chart order
    DeltaEStats predicted;
    DeltaEStats roundTrip;
};

// The indices of the `count` patches farthest off, worst first: by the A2B1
// prediction, or by the round trip.
std::vector<std::size_t> worstPatches(const AccuracyResult& result, bool byRoundTrip,
                                      std::size_t count);

// Compares the profile with every patch of the chart. False with `error` set
// when the chart's device values do not fit the profile (a CMYK chart for an
// RGB printer, or the other way round) or lcms2 refuses the tables.
bool evaluateAccuracy(const OutputProfile& profile, const Chart& chart,
                      const RelativeColours& colours, AccuracyResult& result, std::string& error);

}  // namespace profilereport

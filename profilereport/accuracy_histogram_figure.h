// The histogram of colour differences, prediction and round trip side by side.
#pragma once

#include <string>
#include <vector>

#include "delta_e_stats.h"

namespace profilereport {

// How many patches fall into each CIEDE2000 band, for the A2B1 prediction
// and for the round trip side by side, with the 95th percentiles marked.
bool drawAccuracyHistogram(const std::vector<double>& predicted, const DeltaEStats& predictedStats,
                           const std::vector<double>& roundTrip, const DeltaEStats& roundTripStats,
                           std::string& svg);

}  // namespace profilereport

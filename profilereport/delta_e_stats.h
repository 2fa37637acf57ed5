// Mean, median, 95th percentile and maximum of colour differences, and their histogram.
#pragma once

#include <cstddef>
#include <vector>

namespace profilereport {

// Summary of a set of colour differences.
struct DeltaEStats {
    std::size_t count = 0;
    double mean = 0.0;
    double median = 0.0;  // the middle value; the mean of the two middle ones for an even count
    double p95 = 0.0;     // nearest rank: the ceil(0.95 n)-th smallest value
    double max = 0.0;
};

DeltaEStats summariseDeltaE(std::vector<double> values);

// Counts per bin of `binWidth` from 0; the last bin also takes every larger value.
std::vector<int> deltaEHistogram(const std::vector<double>& values, double binWidth, int bins);

}  // namespace profilereport

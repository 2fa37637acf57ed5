// Mean, median, 95th percentile and maximum of colour differences, and their histogram.
#include "delta_e_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace profilereport {

DeltaEStats summariseDeltaE(std::vector<double> values) {
    DeltaEStats s;
    s.count = values.size();
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    const std::size_t rank = (95 * n + 99) / 100;  // ceil(0.95 n) in whole numbers
    s.p95 = values[rank - 1];
    s.max = values.back();
    return s;
}

std::vector<int> deltaEHistogram(const std::vector<double>& values, double binWidth, int bins) {
    std::vector<int> counts(static_cast<std::size_t>(std::max(bins, 1)), 0);
    for (const double v : values) {
        const double position = std::floor(v / binWidth);
        const auto bin = position >= static_cast<double>(counts.size() - 1)
                             ? counts.size() - 1
                             : static_cast<std::size_t>(std::max(position, 0.0));
        ++counts[bin];
    }
    return counts;
}

}  // namespace profilereport

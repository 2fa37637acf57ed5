// HeldOutFolds: a chart split into folds of the patches a lattice model does not need.
#pragma once

#include <string>
#include <vector>

#include "chart_file.h"

namespace gamutforge {

// The rows of a CMYK chart a lattice model needs (paper, single-ink ramps,
// and at each black level the largest full C x M x Y lattice printed there)
// always stay in; the others are dealt into `folds` folds in chart order.
// fold[r] is -1 for a row that always stays in.
struct HeldOutFolds {
    std::vector<int> fold;
    int count = 0;

    static HeldOutFolds split(const ChartFile& chart, int folds);
    // The rows of fold `f`.
    std::vector<std::size_t> rowsOf(int f) const;
};

// The chart as CGATS text without the rows of fold `f` (every row when f is -1).
std::string chartWithout(const ChartFile& chart, const HeldOutFolds& folds, int f);

}  // namespace gamutforge

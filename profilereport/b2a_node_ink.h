// The most ink any node of a CMYK profile's B2A tables asks for.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "output_profile.h"

namespace profilereport {

// The most ink any node of a CMYK profile's B2A tables asks for: a node above
// the ink limit can put more ink on paper than the press takes, whatever the
// neutral axis shows.
struct NodeInk {
    std::string tag;               // "B2A0", "B2A1", "B2A2"
    double maxTotal = 0.0;         // percent
    std::array<double, 4> inks{};  // C, M, Y, K of that node, percent
    int nodesOverLimit = 0;        // nodes above the limit given to highestNodeInk (by more
                                   // than the tables' 16-bit rounding)
};

// One entry per B2A table the profile has; `limit` is the ink limit in
// percent (≤ 0: none known, nodesOverLimit stays 0).
std::vector<NodeInk> highestNodeInk(const OutputProfile& profile, double limit);

}  // namespace profilereport

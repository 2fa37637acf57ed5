// Where a CMYK profile's ink limit comes from, and whether its tables keep to it.
#pragma once

#include <vector>

#include "b2a_node_ink.h"
#include "icc_summary.h"
#include "output_profile.h"

namespace profilereport {

enum class InkLimitSource {
    Separation,  // the separation settings the profile was made with ('opz1')
    Estimated,   // gamutforge's own estimate, recorded in 'opz1'
    Tables,      // nothing recorded: the most ink any B2A1 node asks for
    None,        // not a CMYK printer, or no table to read
};

// "separation", "estimated", "tables", "none".
const char* inkLimitSourceKey(InkLimitSource source);

struct InkLimit {
    double percent = 0.0;  // the limit the report judges by; 0 when none
    InkLimitSource source = InkLimitSource::None;
    double recorded = -1.0;  // 'opz1' INKLIMIT in percent; -1 when not recorded
    // The limit gamutforge's estimate gives on this profile's A2B1 table
    // (the darkest patch of equal C, M, Y and some K, plus 10 %); -1 when
    // not computed.
    double tableEstimate = -1.0;
    bool blackSettingsEstimated = false;  // 'opz1' black settings follow the estimate's rules
    double stored = -1.0;                 // 'opz0' INKLIMIT in percent; -1 when not stored
    bool storedFollowed = true;           // no B2A node asks for more than `stored`
    double tablesMax = 0.0;               // the most ink any B2A node asks for, percent
};

// For CMYK printer profiles; `nodes` as highestNodeInk gives them.
InkLimit findInkLimit(const OutputProfile& profile, const IccSummary& summary,
                      const std::vector<NodeInk>& nodes);

}  // namespace profilereport

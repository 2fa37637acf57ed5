// The warnings at the top of the page: a chart that may not belong to the profile, a stored limit
// its tables ignore.
#pragma once

#include <string>
#include <vector>

#include "report_data.h"

namespace profilereport {

// Plain text, one sentence or two each; empty when there is nothing to warn of.
std::vector<std::string> reportWarnings(const ReportData& data);

}  // namespace profilereport

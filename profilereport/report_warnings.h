// The warnings at the top of the page: a chart of another paper, solids, an ignored limit.
#pragma once

#include <string>
#include <vector>

#include "report_data.h"

namespace profilereport {

// Plain text, one sentence or two each; empty when there is nothing to warn of.
std::vector<std::string> reportWarnings(const ReportData& data);

}  // namespace profilereport

// The machine-readable summary: every figure of the page as one JSON document.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// How many patches each worst list holds, on the page and in the summary.
constexpr std::size_t kWorstShown = 20;

// One JSON object, ending in a line feed.
std::string buildJsonSummary(const ReportData& data);

}  // namespace profilereport

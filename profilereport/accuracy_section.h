// Section 2 of the page: how closely the profile reproduces the measured chart.
#pragma once

#include <string>

#include "report_data.h"
#include "srgb_preview.h"

namespace profilereport {

// Section 2: how closely the profile reproduces the measured chart.
std::string accuracySection(const ReportData& data, const SrgbPreview& preview);

}  // namespace profilereport

// Section 4 of the page: how a CMYK profile lays ink down the grey axis, and its ink limit.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// Section 4: how a CMYK profile lays ink down the grey axis.
std::string separationSection(const ReportData& data);

}  // namespace profilereport

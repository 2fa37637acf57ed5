// Section 1 of the page: what the profile is and how it was made.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// Section 1: what the profile is and how it was made, in words.
std::string summarySection(const ReportData& data);

// The printer behind a profile, in words.
std::string printerKindText(PrinterKind kind, const std::string& colourSpace);

}  // namespace profilereport

// The page's first lines: accuracy, gamut, ink and black in plain words.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// The few lines an operator reads first: accuracy, gamut, ink, each with a
// plain-words reading; the sections below give the detail.
std::string glanceSection(const ReportData& data);

// A rough reading of a mean CIEDE2000 difference.
std::string deltaEReading(double mean);

}  // namespace profilereport

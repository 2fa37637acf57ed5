#pragma once

#include <string>

#include "report_data.h"

// The few lines an operator reads first: accuracy, gamut, ink, each with a
// plain-words reading; the sections below give the detail.
std::string glanceSection(const ReportData& data);

// A rough reading of a mean CIEDE2000 difference.
std::string deltaEReading(double mean);

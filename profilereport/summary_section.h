#pragma once

#include <string>

#include "report_data.h"

// Section 1: what the profile is and how it was made, in words.
std::string summarySection(const ReportData& data);

// The printer behind a profile, in words.
std::string printerKindText(PrinterKind kind, const std::string& colourSpace);

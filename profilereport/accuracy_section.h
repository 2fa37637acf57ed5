#pragma once

#include <string>

#include "report_data.h"
#include "srgb_preview.h"

// Section 2: how closely the profile reproduces the measured chart.
std::string accuracySection(const ReportData& data, const SrgbPreview& preview);

#pragma once

#include <string>

#include "report_data.h"

// Section 4: how a CMYK profile lays ink down the grey axis.
std::string separationSection(const ReportData& data);

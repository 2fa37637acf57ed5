#pragma once

#include <string>

#include "report_data.h"

// Section 3: the gamut in slices and from above, and its volume.
std::string gamutSection(const ReportData& data);

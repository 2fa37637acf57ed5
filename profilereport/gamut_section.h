// Section 3 of the page: the gamut, its volume, and how much of it the reference shares.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// Section 3: the gamut in slices and from above, and its volume.
std::string gamutSection(const ReportData& data);

}  // namespace profilereport

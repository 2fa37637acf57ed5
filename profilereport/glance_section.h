// The page's first lines: the verdict, warnings, and accuracy, gamut, ink and black in a few words.
#pragma once

#include <string>

#include "report_data.h"

namespace profilereport {

// The few lines an operator reads first: the verdict of the tolerance set
// (from its worst criterion), what may make it meaningless (a chart of
// another paper, solids that contradict the profile), and accuracy, gamut,
// ink and black in a line each; the sections below give the detail.
std::string glanceSection(const ReportData& data);

}  // namespace profilereport

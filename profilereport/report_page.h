// The whole page: head, styles and the sections in order.
#pragma once

#include <string>

#include "report_data.h"
#include "srgb_preview.h"

namespace profilereport {

// The whole page: one HTML document that needs nothing beside it (styles
// inline, figures as data URIs) and may fetch nothing (its content security
// policy forbids every other source). Well-formed XML as well as HTML, so
// ordinary XML tools can read it.
std::string buildReportPage(const ReportData& data, const SrgbPreview& preview);

}  // namespace profilereport

// Reading a CGATS measurement file with lcms2's IT8 reader into a Chart.
#pragma once

#include <string>

#include "chart.h"

namespace profilereport {

class LcmsSession;

// Reads a CGATS measurement file of a CMYK or RGB chart with lcms2's IT8
// reader. Columns are matched as gamutforge matches them (the name without
// '_', lower-cased); a chart with more than two spectral columns gets its XYZ
// from the spectra (D50, 2-degree observer), as gamutforge models it.
// False with `error` set when the file cannot be read or holds no chart of
// device values and colorimetry.
bool readChart(LcmsSession& session, const std::string& path, Chart& chart, std::string& error);

// The same for the text of a measurement file; `name` stands for it in
// messages.
bool readChartText(LcmsSession& session, std::string text, const std::string& name, Chart& chart,
                   std::string& error);

}  // namespace profilereport

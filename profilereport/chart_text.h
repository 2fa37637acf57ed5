// Readying the text of a CGATS file for lcms2's IT8 reader.
#pragma once

#include <string>

namespace profilereport {

// Readies the text of a CGATS measurement file for lcms2's IT8 reader, which
// is stricter than gamutforge's reader in two ways that matter:
// - it needs a NUMBER_OF_FIELDS line before the field names, which many
//   charts leave out; a missing one is inserted, counted from the names;
// - it reads the data as one stream of values, so a data line with a value
//   missing would silently shift every later value into the wrong column.
//   Such a chart is refused here, naming the line.
// The text ends at its first NUL byte, as gamutforge reads it.
bool prepareChartText(std::string& text, std::string& error);

}  // namespace profilereport

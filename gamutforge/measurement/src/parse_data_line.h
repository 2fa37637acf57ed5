// One data line of a measurement file into a sample.
#pragma once

namespace gamutforge {

struct MeasurementSample;

// Fills `sample` from one data line, read by the sample's field table.
// Returns false, leaving the sample as it was, when the line has fewer
// values than the table has columns.
bool parseDataLine(MeasurementSample& sample, const char* line);

}  // namespace gamutforge

#pragma once

struct MeasurementSample;

// Fills `sample` from one data line, read by the sample's field table.
// Returns false, leaving the sample as it was, when the line has fewer
// values than the table has columns.
bool parseDataLine(MeasurementSample& sample, const char* line);

// readMeasurementFile: a CGATS measurement file into a MeasurementSet.
#pragma once

#include <cstddef>
#include <memory>

#include "measurement/measurement_set.h"

namespace gamutforge {

// Reads a measurement file. Returns none when it is no regular file, cannot
// be read, is larger than kChartLimit or holds fewer than 2 bytes; otherwise
// a set whose `loaded` tells whether the whole file could be parsed.
std::unique_ptr<MeasurementSet> readMeasurementFile(const char* path);

// The same for a file's bytes already in memory; the text ends at its first
// NUL byte. Returns none only when memory runs out.
std::unique_ptr<MeasurementSet> readMeasurementText(const char* text, std::size_t length);

}  // namespace gamutforge

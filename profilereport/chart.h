// A measured chart as the report holds it: patches with device values and XYZ.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace profilereport {

enum class DeviceSpace { Cmyk, Rgb };

// One measured patch. Device values are fractions: CMYK percentages / 100,
// RGB values / 255 (1 = white); XYZ keeps the chart's own scale.
struct ChartPatch {
    std::string id;    // clean UTF-8, as written
    std::string name;  // clean UTF-8, empty when the chart has no name column
    std::array<double, 4> device{};
    std::array<double, 3> xyz{};
};

// A descriptive line of the chart's header, such as INSTRUMENTATION.
struct ChartLine {
    std::string keyword;
    std::string text;  // clean UTF-8
};

struct Chart {
    DeviceSpace space = DeviceSpace::Cmyk;
    std::vector<ChartLine> description;  // the lines present, in kDescriptiveKeywords order
    std::string title;                   // DESCRIPTOR, FILE_DESCRIPTOR or ORIGINATOR, clean UTF-8
    std::string created;                 // CREATED, clean UTF-8
    int spectralBands = 0;               // > 0: XYZ computed from this many spectral columns
    std::vector<ChartPatch> patches;
};

// The header lines that say what was measured, how and on what.
inline constexpr const char* kDescriptiveKeywords[] = {
    "DESCRIPTOR",      "FILE_DESCRIPTOR", "ORIGINATOR",         "CREATED",
    "TARGET_TYPE",     "INSTRUMENTATION", "MEASUREMENT_SOURCE", "MEASUREMENT_CONDITION",
    "PRINT_CONDITIONS"};

inline int deviceChannels(DeviceSpace space) {
    return space == DeviceSpace::Cmyk ? 4 : 3;
}

}  // namespace profilereport

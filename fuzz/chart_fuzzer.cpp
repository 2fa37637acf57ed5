// A measurement file as profilereport reads it: readied for lcms2's IT8
// reader, read, its columns matched, its colours made relative to the paper.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart_reader.h"
#include "lcms_session.h"
#include "relative_lab.h"

using namespace profilereport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LcmsSession session;
    Chart chart;
    std::string error;
    if (!readChartText(session, std::string(reinterpret_cast<const char*>(data), size), "input",
                       chart, error)) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (chart.patches.empty()) {
        __builtin_trap();
    }
    RelativeColours colours;
    if (relativeColours(chart, colours, error) && colours.lab.size() != chart.patches.size()) {
        __builtin_trap();
    }
    return 0;
}

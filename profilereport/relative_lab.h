// The measured colours made relative to the chart's paper.
#pragma once

#include <lcms2.h>

#include <string>
#include <vector>

#include "chart.h"

namespace profilereport {

// The measured colours as the profile's tables hold them: relative to the
// paper, by scaling XYZ so that the paper becomes the D50 white, then CIELAB.
// The paper is the mean of the chart's bare-paper patches (every device value
// white), as gamutforge takes it for the media white point.
struct RelativeColours {
    std::vector<cmsCIELab> lab;  // one per chart patch
    int paperPatches = 0;
    cmsCIEXYZ paperXyz{};  // in the chart's scale
};

// False with `error` set when the chart has no bare-paper patch or its paper
// has no positive X, Y and Z.
bool relativeColours(const Chart& chart, RelativeColours& colours, std::string& error);

}  // namespace profilereport

// Whether a chart belongs to the profile: its paper and solids against the profile's.
#pragma once

#include <lcms2.h>

#include <string>
#include <vector>

#include "chart.h"
#include "icc_summary.h"
#include "output_profile.h"
#include "patch_groups.h"
#include "relative_lab.h"

namespace profilereport {

// A solid measuring this far from the profile's prediction contradicts it.
constexpr double kGrossSolidDeltaE = 10.0;

struct PaperComparison {
    bool compared = false;   // false when the profile records no media white
    cmsCIELab chartPaper{};  // absolute, D50: the mean of the chart's no-ink patches
    cmsCIELab profileWhite{};
    double deltaE00 = 0.0;
};

struct SolidCheck {
    int ink = 0;  // 0 cyan, 1 magenta, 2 yellow, 3 black
    int patches = 0;
    cmsCIELab measured{};   // relative, the mean of the chart's patches of that solid
    cmsCIELab predicted{};  // A2B1 of the solid
    double deltaE00 = 0.0;
    // The other ink whose solid the profile predicts close to what was
    // measured for this one (columns mixed up); -1 when none.
    int measuresLike = -1;
};

struct ChartAgreement {
    PaperComparison paper;
    std::vector<SolidCheck> solids;  // the inks the chart has solids of
};

// "cyan", "magenta", "yellow", "black".
const char* inkName(int ink);

// False with `error` set when lcms2 refuses the A2B1 table.
bool checkChartAgreement(const OutputProfile& profile, const IccSummary& summary,
                         const Chart& chart, const RelativeColours& colours,
                         ChartAgreement& agreement, std::string& error);

// The chart's paper as absolute CIELAB: XYZ on a 0..100 scale (a paper Y
// above 2) is taken to 0..1 first, as gamutforge does.
cmsCIELab absolutePaperLab(const cmsCIEXYZ& paperXyz);

}  // namespace profilereport

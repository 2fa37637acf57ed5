// Everything the page shows, gathered before any of it is written.
#pragma once

#include <string>
#include <vector>

#include "b2a_node_ink.h"
#include "chart.h"
#include "gamut_boundary.h"
#include "icc_summary.h"
#include "neutral_axis.h"
#include "output_profile.h"
#include "patch_accuracy.h"
#include "relative_lab.h"

namespace profilereport {

// Everything the page shows, computed before any of it is written.
struct ReportData {
    std::string profilePath;
    PrinterKind kind = PrinterKind::Cmyk;
    IccSummary summary;

    bool hasChart = false;
    std::string chartPath;
    Chart chart;
    RelativeColours colours;
    AccuracyResult accuracy;

    GamutBoundary gamut;
    bool hasReference = false;
    std::string referencePath;
    IccSummary referenceSummary;
    GamutBoundary referenceGamut;

    bool hasSeparation = false;  // CMYK printers
    NeutralAxis neutral;
    std::vector<NodeInk> nodeInk;
    bool hasBlackInk = false;
    InkAmounts blackInk{};  // B2A1 of the black point

    // SVG documents of the figures; empty when a figure was not drawn.
    std::string histogramSvg;
    std::string slicesSvg;
    std::string topViewSvg;
    std::string separationSvg;
};

// The ink limit the profile was made with, in percent; 0 when 'opz1' does
// not say.
inline double inkLimitPercent(const IccSummary& summary) {
    return summary.hasSeparationParams && summary.separationParams.inkLimit > 0.0
               ? summary.separationParams.inkLimit * 100.0
               : 0.0;
}

}  // namespace profilereport

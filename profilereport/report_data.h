// Everything the page shows, gathered before any of it is written.
#pragma once

#include <string>
#include <vector>

#include "b2a_node_ink.h"
#include "chart.h"
#include "chart_agreement.h"
#include "gamut_boundary.h"
#include "icc_summary.h"
#include "ink_limit.h"
#include "neutral_axis.h"
#include "output_profile.h"
#include "patch_accuracy.h"
#include "patch_groups.h"
#include "relative_lab.h"
#include "verdict.h"

namespace profilereport {

// A profile's gamut and the ink limit it was traced within.
struct GamutFigures {
    GamutBoundary boundary;
    InkLimit inkLimit;  // source None: no limit applied
    PrinterKind kind = PrinterKind::Cmyk;
};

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
    std::vector<PatchGroup> groups;  // one per patch
    std::vector<GroupStats> groupStats;
    ChartAgreement agreement;
    Verdict verdict;

    GamutFigures gamut;
    bool hasReference = false;
    std::string referencePath;
    IccSummary referenceSummary;
    GamutFigures referenceGamut;
    double sharedVolume = 0.0;  // the volume both gamuts hold

    bool hasSeparation = false;  // CMYK printers
    NeutralAxis neutral;
    std::vector<InkReversal> reversals;
    std::vector<NodeInk> nodeInk;  // nodes over the limit counted against inkLimit
    InkLimit inkLimit;
    bool hasBlackInk = false;
    InkAmounts blackInk{};  // B2A1 of the black point

    // SVG documents of the figures; empty when a figure was not drawn.
    std::string histogramSvg;
    std::string slicesSvg;
    std::string topViewSvg;
    std::string separationSvg;
};

}  // namespace profilereport

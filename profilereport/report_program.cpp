// One run of profilereport, from the command line to the written page.
#include "report_program.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <ostream>

#include "accuracy_histogram_figure.h"
#include "chart_reader.h"
#include "command_line.h"
#include "files/atomic_file.h"
#include "gamut_slices_figure.h"
#include "gamut_top_figure.h"
#include "inkharbor_version.h"
#include "json_summary.h"
#include "lcms_session.h"
#include "report_data.h"
#include "report_page.h"
#include "separation_figure.h"

namespace profilereport {

namespace {

constexpr int kWritten = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// The profile to judge: opened, checked, its header and tags read.
bool openJudgedProfile(LcmsSession& session, const CommandLine& cl, OutputProfile& profile,
                       ReportData& d, std::string& error) {
    if (!openOutputProfile(session, cl.profilePath, "profile", profile, error)) {
        return false;
    }
    d.profilePath = cl.profilePath;
    d.kind = profile.kind;
    d.summary = readIccSummary(profile);
    if (profile.kind == PrinterKind::Other) {
        error = "the profile " + cl.profilePath + " is for a " + d.summary.colourSpace +
                " device: only CMYK and RGB printer profiles can be judged";
        return false;
    }
    return true;
}

// The chart through the profile: every patch predicted and sent round,
// sorted into groups, its paper and solids held against the profile.
bool measureChart(LcmsSession& session, const CommandLine& cl, const OutputProfile& profile,
                  ReportData& d, std::string& error) {
    d.hasChart = true;
    d.chartPath = cl.measurementsPath;
    if (!readChart(session, cl.measurementsPath, d.chart, error) ||
        !relativeColours(d.chart, d.colours, error) ||
        !evaluateAccuracy(profile, d.chart, d.colours, d.accuracy, error) ||
        !checkChartAgreement(profile, d.summary, d.chart, d.colours, d.agreement, error)) {
        return false;
    }
    for (std::size_t i = 0; i < d.chart.patches.size(); ++i) {
        d.groups.push_back(classifyPatch(d.chart.patches[i], d.chart.space, d.colours.lab[i]));
    }
    d.groupStats = groupBreakdown(d.groups, d.accuracy.patches);
    return true;
}

// The verdict of the chosen tolerance set.
void judge(const CommandLine& cl, ReportData& d) {
    const ToleranceSet* set =
        findToleranceSet(cl.tolerances.empty() ? toleranceSets().front().name : cl.tolerances);
    Judged judged;
    if (d.hasChart) {
        judged = {&d.chart, &d.groups, &d.accuracy, &d.agreement};
    }
    d.verdict = judgeProfile(*set, judged);
}

// The ink limit a CMYK profile's tables were made for and where it comes
// from; every B2A node counted against it.
InkLimit inkLimitOf(const OutputProfile& profile, const IccSummary& summary,
                    std::vector<NodeInk>& nodes) {
    nodes = highestNodeInk(profile, 0.0);
    const InkLimit limit = findInkLimit(profile, summary, nodes);
    nodes = highestNodeInk(profile, limit.percent);
    return limit;
}

// How a CMYK profile lays ink down the grey axis, and what its tables ask
// for at most.
bool readSeparation(const OutputProfile& profile, ReportData& d, std::string& error) {
    if (profile.kind != PrinterKind::Cmyk) {
        return true;
    }
    d.hasSeparation = true;
    if (!computeNeutralAxis(profile, d.neutral, error)) {
        return false;
    }
    d.inkLimit = inkLimitOf(profile, d.summary, d.nodeInk);
    const int darkest =
        d.summary.hasBlackPoint ? static_cast<int>(std::ceil(d.summary.blackLab.L)) : 0;
    d.reversals = findInkReversals(d.neutral, darkest);
    if (d.summary.hasBlackPoint) {
        const cmsCIELab& black = d.summary.blackLab;
        d.hasBlackInk = inkFor(profile, black.L, black.a, black.b, d.blackInk);
    }
    return true;
}

// A profile's gamut from its forward table, within its ink limit.
bool traceGamut(const OutputProfile& profile, const InkLimit& limit, GamutFigures& figures,
                std::string& error) {
    figures.inkLimit = limit;
    figures.kind = profile.kind;
    return computeGamutBoundary(profile, DeviceDomain{limit.percent}, figures.boundary, error);
}

// The reference profile's gamut, traced the same way, and what the two share.
bool traceReference(LcmsSession& session, const CommandLine& cl, ReportData& d,
                    std::string& error) {
    OutputProfile reference;
    d.hasReference = true;
    d.referencePath = cl.referencePath;
    if (!openOutputProfile(session, cl.referencePath, "reference profile", reference, error)) {
        return false;
    }
    d.referenceSummary = readIccSummary(reference);
    std::vector<NodeInk> nodes;
    const InkLimit limit = inkLimitOf(reference, d.referenceSummary, nodes);
    if (!traceGamut(reference, limit, d.referenceGamut, error)) {
        return false;
    }
    d.sharedVolume = GamutBoundary::sharedVolume(d.gamut.boundary, d.referenceGamut.boundary);
    return true;
}

// Everything but the figures and the page; false with `error` set.
bool collect(LcmsSession& session, const CommandLine& cl, OutputProfile& profile, ReportData& d,
             std::string& error) {
    if (!openJudgedProfile(session, cl, profile, d, error)) {
        return false;
    }
    if (!cl.measurementsPath.empty() && !measureChart(session, cl, profile, d, error)) {
        return false;
    }
    judge(cl, d);
    if (!readSeparation(profile, d, error) || !traceGamut(profile, d.inkLimit, d.gamut, error)) {
        return false;
    }
    return cl.referencePath.empty() || traceReference(session, cl, d, error);
}

// A report written over one of its own inputs would destroy it.
bool outputIsAnInput(const CommandLine& cl, std::string& error) {
    for (const std::string* output : {&cl.outputPath, &cl.jsonPath}) {
        for (const std::string* input :
             {&cl.profilePath, &cl.measurementsPath, &cl.referencePath}) {
            std::error_code ignored;
            if (!output->empty() && !input->empty() &&
                std::filesystem::equivalent(*output, *input, ignored)) {
                error = "the report " + *output + " would replace the input file " + *input;
                return true;
            }
        }
    }
    return false;
}

// A figure that cairo fails to draw leaves a note on the page instead.
void drawFigures(ReportData& d, const SrgbPreview& preview) {
    if (d.hasChart) {
        std::vector<double> predicted;
        std::vector<double> roundTrip;
        for (const PatchAccuracy& p : d.accuracy.patches) {
            predicted.push_back(p.predictedDeltaE);
            roundTrip.push_back(p.roundTripDeltaE);
        }
        if (!drawAccuracyHistogram(predicted, d.accuracy.predicted, roundTrip, d.accuracy.roundTrip,
                                   d.histogramSvg)) {
            d.histogramSvg.clear();
        }
    }
    const GamutBoundary* reference = d.hasReference ? &d.referenceGamut.boundary : nullptr;
    if (!drawGamutSlices(d.gamut.boundary, reference, preview, d.slicesSvg)) {
        d.slicesSvg.clear();
    }
    if (!drawGamutTopView(d.gamut.boundary, reference, preview, d.topViewSvg)) {
        d.topViewSvg.clear();
    }
    if (d.hasSeparation) {
        const double black = d.summary.hasBlackPoint ? d.summary.blackLab.L : 0.0;
        if (!drawSeparation(d.neutral, d.inkLimit.percent, black, d.separationSvg)) {
            d.separationSvg.clear();
        }
    }
}

// The page, then the summary: each complete under its name or not there.
bool writeOutputs(const CommandLine& cl, const ReportData& d, const SrgbPreview& preview,
                  std::string& error) {
    const files::WriteResult page =
        files::writeFileAtomically(cl.outputPath, buildReportPage(d, preview));
    if (page && !cl.jsonPath.empty()) {
        const files::WriteResult summary =
            files::writeFileAtomically(cl.jsonPath, buildJsonSummary(d));
        error = summary.message;
        return summary.ok;
    }
    error = page.message;
    return page.ok;
}

int runReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << usageText();
        return kWritten;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "profilereport " INKHARBOR_VERSION "\n";
        return kWritten;
    }
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(arguments, cl, error)) {
        err << "profilereport: " << error << "\n" << usageText();
        return kUsage;
    }
    if (outputIsAnInput(cl, error)) {
        err << "profilereport: " << error << "\n";
        return kRefused;
    }
    LcmsSession session;
    if (!session.valid()) {
        err << "profilereport: cannot start Little CMS\n";
        return kRefused;
    }
    OutputProfile profile;
    ReportData data;
    if (!collect(session, cl, profile, data, error)) {
        err << "profilereport: " << error << "\n";
        return kRefused;
    }
    const SrgbPreview preview(session.context());
    if (!preview.valid()) {
        err << "profilereport: Little CMS cannot show colours through sRGB\n";
        return kRefused;
    }
    drawFigures(data, preview);
    if (!writeOutputs(cl, data, preview, error)) {
        err << "profilereport: " << error << "\n";
        return kRefused;
    }
    out << "report: " << cl.outputPath << "\n";
    if (!cl.jsonPath.empty()) {
        out << "summary: " << cl.jsonPath << "\n";
    }
    return kWritten;
}

}  // namespace

int runProfileReport(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    // Inputs are read within limits, so memory runs out only on a machine
    // far smaller than any that prints; even then the answer is a message.
    try {
        return runReport(arguments, out, err);
    } catch (const std::bad_alloc&) {
        err << "profilereport: out of memory\n";
    } catch (const std::exception& e) {
        err << "profilereport: " << e.what() << "\n";
    }
    return kRefused;
}

}  // namespace profilereport

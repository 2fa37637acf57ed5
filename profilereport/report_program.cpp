// One run of profilereport, from the command line to the written page.
#include "report_program.h"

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
#include "lcms_session.h"
#include "report_data.h"
#include "report_page.h"
#include "separation_figure.h"

namespace profilereport {

namespace {

constexpr int kWritten = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// Everything but the figures and the page; false with `error` set.
bool collect(LcmsSession& session, const CommandLine& cl, OutputProfile& profile, ReportData& d,
             std::string& error) {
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
    if (!cl.measurementsPath.empty()) {
        d.hasChart = true;
        d.chartPath = cl.measurementsPath;
        if (!readChart(session, cl.measurementsPath, d.chart, error) ||
            !relativeColours(d.chart, d.colours, error) ||
            !evaluateAccuracy(profile, d.chart, d.colours, d.accuracy, error)) {
            return false;
        }
    }
    if (!cl.referencePath.empty()) {
        OutputProfile reference;
        d.hasReference = true;
        d.referencePath = cl.referencePath;
        if (!openOutputProfile(session, cl.referencePath, "reference profile", reference, error)) {
            return false;
        }
        d.referenceSummary = readIccSummary(reference);
        if (!computeGamutBoundary(reference, d.referenceGamut, error)) {
            return false;
        }
    }
    if (!computeGamutBoundary(profile, d.gamut, error)) {
        return false;
    }
    if (profile.kind == PrinterKind::Cmyk) {
        d.hasSeparation = true;
        if (!computeNeutralAxis(profile, d.neutral, error)) {
            return false;
        }
        d.nodeInk = highestNodeInk(profile, inkLimitPercent(d.summary));
        if (d.summary.hasBlackPoint) {
            const cmsCIELab& black = d.summary.blackLab;
            d.hasBlackInk = inkFor(profile, black.L, black.a, black.b, d.blackInk);
        }
    }
    return true;
}

// A report written over one of its own inputs would destroy it.
bool outputIsAnInput(const CommandLine& cl, std::string& error) {
    for (const std::string* input : {&cl.profilePath, &cl.measurementsPath, &cl.referencePath}) {
        std::error_code ignored;
        if (!input->empty() && std::filesystem::equivalent(cl.outputPath, *input, ignored)) {
            error = "the report " + cl.outputPath + " would replace the input file " + *input;
            return true;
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
    const GamutBoundary* reference = d.hasReference ? &d.referenceGamut : nullptr;
    if (!drawGamutSlices(d.gamut, reference, preview, d.slicesSvg)) {
        d.slicesSvg.clear();
    }
    if (!drawGamutTopView(d.gamut, reference, preview, d.topViewSvg)) {
        d.topViewSvg.clear();
    }
    if (d.hasSeparation) {
        const double black = d.summary.hasBlackPoint ? d.summary.blackLab.L : 0.0;
        if (!drawSeparation(d.neutral, inkLimitPercent(d.summary), black, d.separationSvg)) {
            d.separationSvg.clear();
        }
    }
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
    if (const files::WriteResult written =
            files::writeFileAtomically(cl.outputPath, buildReportPage(data, preview));
        !written) {
        err << "profilereport: " << written.message << "\n";
        return kRefused;
    }
    out << "report: " << cl.outputPath << "\n";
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

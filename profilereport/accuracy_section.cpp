// Section 2 of the page: how closely the profile reproduces the measured chart.
#include "accuracy_section.h"

#include <algorithm>

#include "html_text.h"
#include "json_summary.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

std::string statsRow(const char* label, const char* key, const DeltaEStats& s) {
    const std::string k(key);
    return std::string("<tr><th>") + label + "</th><td class=\"num\">" + std::to_string(s.count) +
           "</td>" + statCell(k + "-mean", s.mean, 2) + statCell(k + "-median", s.median, 2) +
           statCell(k + "-p95", s.p95, 2) + statCell(k + "-max", s.max, 2) + "</tr>\n";
}

std::string deviceText(const ChartPatch& p, DeviceSpace space) {
    const double scale = space == DeviceSpace::Cmyk ? 100.0 : 255.0;
    std::string text;
    for (int k = 0; k < deviceChannels(space); ++k) {
        text += (k == 0 ? "" : "\u2002") + fixed(p.device[k] * scale, 0);
    }
    return text;
}

// L*, a* and b* in one narrow cell; the column head names them.
std::string compactLab(const cmsCIELab& lab) {
    return fixed(lab.L, 1) + "\u2002" + fixed(lab.a, 1) + "\u2002" + fixed(lab.b, 1);
}

std::string swatch(const SrgbPreview& preview, const cmsCIELab& lab, const char* title) {
    return "<span class=\"swatch\" title=\"" + std::string(title) +
           "\" style=\"background:" + cssColour(preview.convert(lab)).data() + "\"></span>";
}

std::string colorimetryText(const Chart& chart) {
    if (chart.spectralBands > 0) {
        return "spectra (" + std::to_string(chart.spectralBands) +
               " bands), turned into XYZ under D50 with the 2\u00b0 observer as gamutforge does";
    }
    return "XYZ";
}

std::string keywordLabel(const std::string& keyword) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"DESCRIPTOR", "Chart"},
        {"FILE_DESCRIPTOR", "Description"},
        {"ORIGINATOR", "Made by"},
        {"CREATED", "Measured"},
        {"TARGET_TYPE", "Target"},
        {"INSTRUMENTATION", "Instrument"},
        {"MEASUREMENT_SOURCE", "Illumination"},
        {"MEASUREMENT_CONDITION", "Measurement condition"},
        {"PRINT_CONDITIONS", "Print conditions"}};
    for (const auto& [key, label] : kLabels) {
        if (keyword == key) {
            return label;
        }
    }
    return keyword;
}

std::string chartFacts(const ReportData& d) {
    const Chart& chart = d.chart;
    std::string rows = row("Measurement file", fileName(d.chartPath));
    for (const ChartLine& line : chart.description) {
        rows += row(keywordLabel(line.keyword), line.text);
    }
    rows += row("Patches", std::to_string(chart.patches.size()) + " " +
                               (chart.space == DeviceSpace::Cmyk ? "CMYK" : "RGB") +
                               " patches, colours as " + colorimetryText(chart));
    rows += row("Paper", std::to_string(d.colours.paperPatches) +
                             (d.colours.paperPatches == 1 ? " bare-paper patch"
                                                          : " bare-paper patches, averaged"));
    return scrollingTable("<table class=\"facts\">\n" + rows + "</table>\n");
}

std::string paperTable(const ReportData& d) {
    const PaperComparison& paper = d.agreement.paper;
    std::string html =
        "<h3>The chart's paper and the profile's media white</h3>\n<p>Both absolute (D50). A "
        "profile made from this chart carries the chart's paper as its media white; a large "
        "difference means the chart was measured on another paper or printer.</p>\n";
    std::string rows =
        "<thead><tr><th></th><th>L*</th><th>a*</th><th>b*</th><th>\u0394E00</th></tr></thead>\n"
        "<tr><th>chart paper (" +
        std::to_string(d.colours.paperPatches) + " patches)</th>" +
        statCell("paper-L", paper.chartPaper.L, 1) + statCell("paper-a", paper.chartPaper.a, 1) +
        statCell("paper-b", paper.chartPaper.b, 1) + "<td></td></tr>\n";
    if (paper.compared) {
        rows += "<tr><th>profile media white</th>" + statCell("white-L", paper.profileWhite.L, 1) +
                statCell("white-a", paper.profileWhite.a, 1) +
                statCell("white-b", paper.profileWhite.b, 1) +
                statCell("paper-delta-e00", paper.deltaE00, 2) + "</tr>\n";
    } else {
        rows += "<tr><th>profile media white</th><td colspan=\"4\">not recorded</td></tr>\n";
    }
    return html + scrollingTable("<table class=\"grid\">\n" + rows + "</table>\n");
}

std::string criteriaTable(const Verdict& v) {
    const ToleranceSet* set = findToleranceSet(v.tolerances);
    std::string html = "<h3>Verdict: " + escapeHtml(v.title) + "</h3>\n<p>" +
                       (set != nullptr ? escapeHtml(set->about) + " " : std::string()) +
                       "Every criterion is a row; the verdict at the top comes from the worst of "
                       "them, measured against its limit. Choose another set with "
                       "<code>--tolerances NAME</code> (" +
                       escapeHtml(toleranceSetNames()) + ").</p>\n";
    std::string rows =
        "<thead><tr><th>criterion</th><th>patches</th><th>value</th><th>limit</th>"
        "<th>result</th><th>source of the limit</th></tr></thead>\n";
    for (const CriterionResult& r : v.criteria) {
        const std::string key = "criterion-" + criterionKey(r.criterion);
        rows += "<tr><th>" + escapeHtml(criterionLabel(r.criterion)) + "</th><td class=\"num\">" +
                std::to_string(r.patches) + "</td>" +
                (r.measured ? statCell(key, r.value, 2) : "<td>not measured</td>") +
                "<td class=\"num\">" + fixed(r.criterion.limit, 2) + "</td><td class=\"" +
                (!r.measured ? "na"
                 : r.pass    ? "pass"
                             : "fail") +
                "\" data-stat=\"" + key + "-result\">" +
                (!r.measured ? "\u2013"
                 : r.pass    ? "pass"
                             : "fail") +
                "</td><td>" + escapeHtml(r.criterion.source) + "</td></tr>\n";
    }
    return html + scrollingTable("<table class=\"grid criteria\">\n" + rows + "</table>\n") +
           "<p class=\"note\">\u0394E00: CIEDE2000. \u0394H*ab: the CIELAB hue difference. "
           "\u0394Ch: CIEDE2000 with its lightness term left out (the difference of chroma and "
           "hue). Solids: patches of one ink at 100 % and no other; near-neutrals: patches "
           "measured within C*ab 5 of grey.</p>\n";
}

std::string groupTable(const ReportData& d) {
    std::string rows =
        "<thead><tr><th rowspan=\"2\">group</th><th rowspan=\"2\">patches</th><th "
        "colspan=\"2\">prediction (A2B1)</th><th colspan=\"2\">round trip</th></tr>\n"
        "<tr><th>mean</th><th>max</th><th>mean</th><th>max</th></tr></thead>\n";
    for (const GroupStats& g : d.groupStats) {
        const std::string key = std::string("group-") + patchGroupKey(g.group);
        rows += "<tr><th>" + escapeHtml(patchGroupTitle(g.group)) + "</th><td class=\"num\">" +
                std::to_string(g.predicted.count) + "</td>";
        if (g.predicted.count == 0) {
            rows += "<td colspan=\"4\">none in this chart</td></tr>\n";
            continue;
        }
        rows += statCell(key + "-forward-mean", g.predicted.mean, 2) +
                statCell(key + "-forward-max", g.predicted.max, 2) +
                statCell(key + "-roundtrip-mean", g.roundTrip.mean, 2) +
                statCell(key + "-roundtrip-max", g.roundTrip.max, 2) + "</tr>\n";
    }
    return "<h3>By patch group</h3>\n<p>Each patch counts in the first group that takes it, in "
           "this order.</p>\n" +
           scrollingTable("<table class=\"grid groups\">\n" + rows + "</table>\n");
}

std::string solidsTable(const ReportData& d, const SrgbPreview& preview) {
    if (d.agreement.solids.empty()) {
        return {};
    }
    std::string rows =
        "<thead><tr><th>solid</th><th>patches</th><th>measured<br />L* a* b*</th><th>profile "
        "predicts<br />L* a* b*</th><th>\u0394E00</th><th></th></tr></thead>\n";
    for (const SolidCheck& s : d.agreement.solids) {
        std::string note;
        if (s.measuresLike >= 0) {
            note = " (measures like the " + std::string(inkName(s.measuresLike)) + " solid)";
        }
        rows += "<tr><th>" + std::string(inkName(s.ink)) + escapeHtml(note) +
                "</th><td class=\"num\">" + std::to_string(s.patches) + "</td><td class=\"nums\">" +
                compactLab(s.measured) + "</td><td class=\"nums\">" + compactLab(s.predicted) +
                "</td>" + statCell(std::string("solid-") + inkName(s.ink), s.deltaE00, 2) +
                "<td class=\"pair\">" + swatch(preview, s.measured, "measured") +
                swatch(preview, s.predicted, "predicted") + "</td></tr>\n";
    }
    return "<h3>The solids against the profile</h3>\n<p>A solid measuring more than " +
           fixed(kGrossSolidDeltaE, 0) +
           " \u0394E00 from the profile's prediction contradicts the profile: columns mixed "
           "up, or a chart of another printer.</p>\n" +
           scrollingTable("<table class=\"grid\">\n" + rows + "</table>\n");
}

std::string worstTable(const ReportData& d, const SrgbPreview& preview, bool byRoundTrip) {
    const char* key = byRoundTrip ? "worst-roundtrip-" : "worst-forward-";
    std::string html = std::string("<thead><tr><th>#</th><th>patch</th><th>") +
                       (d.chart.space == DeviceSpace::Rgb ? "R G B" : "C M Y K %") +
                       "</th><th>measured<br />L* a* b*</th><th>" +
                       (byRoundTrip ? "round trip" : "predicted") +
                       "<br />L* a* b*</th><th>\u0394E00</th><th></th></tr></thead>\n";
    std::size_t rank = 0;
    for (const std::size_t i : worstPatches(d.accuracy, byRoundTrip, kWorstShown)) {
        const ChartPatch& chartPatch = d.chart.patches[i];
        const PatchAccuracy& p = d.accuracy.patches[i];
        const cmsCIELab& result = byRoundTrip ? p.roundTrip : p.predicted;
        std::string name = chartPatch.id;
        if (!chartPatch.name.empty()) {
            name += " (" + chartPatch.name + ")";
        }
        ++rank;
        html += "<tr><td class=\"num\">" + std::to_string(rank) + "</td><td>" + escapeHtml(name) +
                "</td><td class=\"nums\">" + deviceText(chartPatch, d.chart.space) +
                "</td><td class=\"nums\">" + compactLab(p.measured) + "</td><td class=\"nums\">" +
                compactLab(result) + "</td>" +
                statCell(key + std::to_string(rank),
                         byRoundTrip ? p.roundTripDeltaE : p.predictedDeltaE, 2) +
                "<td class=\"pair\">" + swatch(preview, p.measured, "measured") +
                swatch(preview, result, byRoundTrip ? "round trip" : "predicted") + "</td></tr>\n";
    }
    return scrollingTable("<table class=\"grid worst\">\n" + html + "</table>\n");
}

}  // namespace

std::string accuracySection(const ReportData& d, const SrgbPreview& preview) {
    std::string html = "<section id=\"accuracy\">\n<h2>2. Accuracy against the measurements</h2>\n";
    if (!d.hasChart) {
        return html +
               "<p>No measurement file was given (<code>--measurements CHART</code>), so the "
               "profile is not compared with a printed chart and no verdict is given.</p>\n"
               "</section>\n";
    }
    html += chartFacts(d);
    html += paperTable(d);
    html +=
        "<h3>Prediction and round trip</h3>\n"
        "<p>Every patch's device values go through the profile's A2B1 table (the colour the "
        "profile expects the printer to make) and the result is compared with what was "
        "measured. The round trip sends each measured colour through B2A1 (the device "
        "values the profile would print for it) and back through A2B1: it shows what is lost "
        "when the profile is used to print that colour, including colours the printer cannot "
        "reach within its ink limit. Measured colours are made relative to the paper by "
        "scaling their XYZ so that the paper becomes the D50 white, which is how the "
        "profile's tables hold colour. Differences are CIEDE2000 (\u0394E00): below 1 is "
        "hard to see even side by side, 1\u20132 is visible to a trained eye, above 3 most "
        "people see it.</p>\n";
    html += scrollingTable(
        "<table class=\"grid stats\">\n<thead><tr><th></th><th>patches</th><th>mean</th>"
        "<th>median</th><th>95th percentile</th><th>maximum</th></tr></thead>\n" +
        statsRow("Profile prediction (A2B1) vs measured", "prediction", d.accuracy.predicted) +
        statsRow("Round trip (B2A1 \u2192 A2B1) vs measured", "roundtrip", d.accuracy.roundTrip) +
        "</table>\n");
    html +=
        "<p class=\"note\">95th percentile: 95 % of the patches differ by this much or less. "
        "The median is the middle patch.</p>\n";
    html += criteriaTable(d.verdict);
    html += figureImage("figure-histogram", d.histogramSvg,
                        "Histogram of the colour differences of all patches, in bands of 0.5 "
                        "\u0394E00, for the A2B1 prediction and the round trip");
    html += groupTable(d);
    html += solidsTable(d, preview);
    const std::string count = std::to_string(std::min(kWorstShown, d.chart.patches.size()));
    html += "<h3>The " + count + " worst patches, predicted and sent round</h3>\n";
    html +=
        "<p class=\"note\">Swatches are shown through sRGB relative to the paper (paper "
        "white is screen white); colours outside sRGB are clipped.</p>\n";
    html += "<div class=\"side-by-side\">\n<div>\n<h4>The " + count +
            " patches the profile predicts worst</h4>\n" + worstTable(d, preview, false) +
            "</div>\n<div>\n<h4>The " + count + " patches that come back worst</h4>\n" +
            worstTable(d, preview, true) + "</div>\n</div>\n";
    return html + "</section>\n";
}

}  // namespace profilereport

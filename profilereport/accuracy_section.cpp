// Section 2 of the page: how closely the profile reproduces the measured chart.
#include "accuracy_section.h"

#include <algorithm>
#include <numeric>

#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

constexpr std::size_t kWorstShown = 20;

std::string statsRow(const char* label, const char* key, const DeltaEStats& s) {
    const std::string k(key);
    return std::string("<tr><th>") + label + "</th><td class=\"num\">" + std::to_string(s.count) +
           "</td>" + statCell(k + "-mean", s.mean, 2) + statCell(k + "-median", s.median, 2) +
           statCell(k + "-p95", s.p95, 2) + statCell(k + "-max", s.max, 2) + "</tr>\n";
}

std::string deviceText(const ChartPatch& p, DeviceSpace space) {
    if (space == DeviceSpace::Cmyk) {
        return "C " + fixed(p.device[0] * 100.0, 0) + " M " + fixed(p.device[1] * 100.0, 0) +
               " Y " + fixed(p.device[2] * 100.0, 0) + " K " + fixed(p.device[3] * 100.0, 0);
    }
    return "R " + fixed(p.device[0] * 255.0, 0) + " G " + fixed(p.device[1] * 255.0, 0) + " B " +
           fixed(p.device[2] * 255.0, 0);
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

std::string worstTable(const ReportData& d, const SrgbPreview& preview) {
    const std::vector<PatchAccuracy>& patches = d.accuracy.patches;
    std::vector<std::size_t> order(patches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const std::size_t shown = std::min(kWorstShown, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown),
                      order.end(), [&](std::size_t a, std::size_t b) {
                          return patches[a].predictedDeltaE > patches[b].predictedDeltaE;
                      });
    std::string html =
        "<table class=\"grid worst\">\n<tr><th>#</th><th>patch</th><th>device values (%" +
        std::string(d.chart.space == DeviceSpace::Rgb ? ", RGB 0\u2013255" : "") +
        ")</th><th>measured</th><th>profile predicts</th><th>\u0394E00</th>"
        "<th>measured | predicted</th></tr>\n";
    for (std::size_t rank = 0; rank < shown; ++rank) {
        const std::size_t i = order[rank];
        const ChartPatch& chartPatch = d.chart.patches[i];
        const PatchAccuracy& p = patches[i];
        std::string name = chartPatch.id;
        if (!chartPatch.name.empty()) {
            name += " (" + chartPatch.name + ")";
        }
        html += "<tr><td class=\"num\">" + std::to_string(rank + 1) + "</td><td>" +
                escapeHtml(name) + "</td><td>" + deviceText(chartPatch, d.chart.space) +
                "</td><td>" + labText(p.measured) + "</td><td>" + labText(p.predicted) + "</td>" +
                statCell("worst-" + std::to_string(rank + 1), p.predictedDeltaE, 2) +
                "<td class=\"pair\">" + swatch(preview, p.measured, "measured") +
                swatch(preview, p.predicted, "predicted") + "</td></tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

std::string accuracySection(const ReportData& d, const SrgbPreview& preview) {
    std::string html = "<section id=\"accuracy\">\n<h2>2. Accuracy against the measurements</h2>\n";
    if (!d.hasChart) {
        return html +
               "<p>No measurement file was given (<code>--measurements CHART</code>), so the "
               "profile is not compared with a printed chart.</p>\n</section>\n";
    }
    const Chart& chart = d.chart;
    html += "<table class=\"facts\">\n";
    html += row("Measurement file", fileName(d.chartPath));
    if (!chart.title.empty()) {
        html += row("Chart", chart.title);
    }
    if (!chart.created.empty()) {
        html += row("Measured", chart.created);
    }
    html += row("Patches", std::to_string(chart.patches.size()) + " " +
                               (chart.space == DeviceSpace::Cmyk ? "CMYK" : "RGB") +
                               " patches, colours as " + colorimetryText(chart));
    html += row("Paper", std::to_string(d.colours.paperPatches) +
                             (d.colours.paperPatches == 1 ? " bare-paper patch"
                                                          : " bare-paper patches, averaged"));
    html += "</table>\n";
    html +=
        "<p>Every patch's device values go through the profile's A2B1 table (the colour the "
        "profile expects the printer to make) and the result is compared with what was "
        "measured. The round trip sends each measured colour through B2A1 (the device "
        "values the profile would print for it) and back through A2B1: it shows what is lost "
        "when the profile is used to print that colour. Measured colours are made relative to "
        "the paper by scaling their XYZ so that the paper becomes the D50 white, which is how "
        "the profile's tables hold colour. Differences are CIEDE2000 (\u0394E00): below 1 is "
        "hard to see even side by side, 1\u20132 is visible to a trained eye, above 3 most "
        "people see it.</p>\n";
    html +=
        "<table class=\"grid stats\">\n<tr><th></th><th>patches</th><th>mean</th><th>median</th>"
        "<th>95th percentile</th><th>maximum</th></tr>\n";
    html += statsRow("Profile prediction (A2B1) vs measured", "prediction", d.accuracy.predicted);
    html +=
        statsRow("Round trip (B2A1 \u2192 A2B1) vs measured", "roundtrip", d.accuracy.roundTrip);
    html += "</table>\n";
    html +=
        "<p class=\"note\">95th percentile: 95 % of the patches differ by this much or less. "
        "The median is the middle patch.</p>\n";
    html += figureImage("figure-histogram", d.histogramSvg,
                        "Histogram of the colour differences of all patches, in bands of 0.5 "
                        "\u0394E00, for the A2B1 prediction and the round trip");
    html += "<h3>The " + std::to_string(std::min(kWorstShown, chart.patches.size())) +
            " patches the profile predicts worst</h3>\n";
    html +=
        "<p class=\"note\">Swatches are shown through sRGB relative to the paper (paper "
        "white is screen white); colours outside sRGB are clipped.</p>\n";
    html += worstTable(d, preview);
    return html + "</section>\n";
}

}  // namespace profilereport

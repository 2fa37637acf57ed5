// The page's first lines: accuracy, gamut, ink and black in plain words.
#include "glance_section.h"

#include <algorithm>

#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

std::string item(const std::string& label, const std::string& html) {
    return "<tr><th>" + escapeHtml(label) + "</th><td>" + html + "</td></tr>\n";
}

}  // namespace

std::string deltaEReading(double mean) {
    if (mean < 1.0) {
        return "very close";
    }
    if (mean < 2.0) {
        return "close";
    }
    if (mean < 3.0) {
        return "acceptable";
    }
    return "far off: check the chart, the printer and the settings";
}

std::string glanceSection(const ReportData& d) {
    std::string rows;
    if (d.hasChart) {
        const DeltaEStats& p = d.accuracy.predicted;
        const DeltaEStats& r = d.accuracy.roundTrip;
        rows += item("Accuracy", "<strong>" + deltaEReading(p.mean) +
                                     "</strong>: the profile "
                                     "predicts the measured chart within " +
                                     fixed(p.mean, 2) +
                                     " \u0394E00 on average; 95 % of the patches within " +
                                     fixed(p.p95, 2) + ", the worst " + fixed(p.max, 2) + ".");
        rows +=
            item("Printing through it",
                 "<strong>" + deltaEReading(r.mean) +
                     "</strong>: a measured colour sent through the profile and back comes out "
                     "within " +
                     fixed(r.mean, 2) + " \u0394E00 on average (95 %: " + fixed(r.p95, 2) + ").");
    } else {
        rows += item("Accuracy", "not judged: no measurement file was given.");
    }
    std::string gamut = grouped(d.gamut.volume()) + " \u0394E\u00b3";
    if (d.hasReference && d.referenceGamut.volume() > 0.0) {
        gamut += ", <strong>" + fixed(100.0 * d.gamut.volume() / d.referenceGamut.volume(), 0) +
                 " %</strong> of the reference " +
                 escapeHtml(profileLabel(d.referencePath, d.referenceSummary.description));
    }
    rows += item("Gamut volume", gamut + ".");
    if (d.hasSeparation && !d.nodeInk.empty()) {
        double most = 0.0;
        int over = 0;
        for (const NodeInk& n : d.nodeInk) {
            most = std::max(most, n.maxTotal);
            over += n.nodesOverLimit;
        }
        const double limit = inkLimitPercent(d.summary);
        std::string ink = "at most " + fixed(most, 0) + " % total ink in any table node";
        if (limit > 0.0) {
            ink += over == 0
                       ? ", <strong>within</strong> the ink limit of " + fixed(limit, 0) + " %"
                       : ", <strong>above</strong> the ink limit of " + fixed(limit, 0) + " % at " +
                             std::to_string(over) + " nodes";
        }
        rows += item("Ink", ink + ".");
    }
    if (d.summary.hasBlackPoint) {
        rows += item("Darkest black",
                     "L* " + fixed(d.summary.blackLab.L, 1) + " (relative to the paper).");
    }
    return "<section id=\"glance\">\n<h2>At a glance</h2>\n<table class=\"facts glance\">\n" +
           rows + "</table>\n</section>\n";
}

}  // namespace profilereport

// The page's first lines: the verdict, warnings, and accuracy, gamut, ink and black in a few words.
#include "glance_section.h"

#include <algorithm>

#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"
#include "report_warnings.h"

namespace profilereport {

namespace {

std::string item(const std::string& label, const std::string& html) {
    return "<tr><th>" + escapeHtml(label) + "</th><td>" + html + "</td></tr>\n";
}

std::string percentOf(double part, double whole) {
    return whole > 0.0 ? fixed(100.0 * part / whole, 1) + " %" : "\u2013";
}

std::string verdictItem(const Verdict& v) {
    const char* mark = !v.judged ? "verdict" : v.pass ? "verdict pass" : "verdict fail";
    return item("Verdict", "<strong class=\"" + std::string(mark) + "\" data-stat=\"verdict\">" +
                               escapeHtml(v.words) + "</strong>" +
                               (v.judged ? " (tolerance set <code>" + escapeHtml(v.tolerances) +
                                               "</code>; every criterion in section 2)."
                                         : "."));
}

}  // namespace

std::string glanceSection(const ReportData& d) {
    std::string rows = verdictItem(d.verdict);
    if (d.hasChart) {
        const DeltaEStats& p = d.accuracy.predicted;
        const DeltaEStats& r = d.accuracy.roundTrip;
        rows +=
            item("Accuracy", "the profile predicts the measured chart within " + fixed(p.mean, 2) +
                                 " \u0394E00 on average; 95 % of the patches within " +
                                 fixed(p.p95, 2) + ", the worst " + fixed(p.max, 2) + ".");
        rows += item("Printing through it",
                     "a measured colour sent through the profile and back comes out within " +
                         fixed(r.mean, 2) + " \u0394E00 on average (95 %: " + fixed(r.p95, 2) +
                         ", the worst " + fixed(r.max, 2) + ").");
        if (d.agreement.paper.compared) {
            rows += item("Chart paper", "\u0394E00 " + fixed(d.agreement.paper.deltaE00, 1) +
                                            " from the profile's media white.");
        }
    }
    const double volume = d.gamut.boundary.volume();
    std::string gamut = grouped(volume) + " \u0394E\u00b3";
    if (d.hasReference) {
        const double reference = d.referenceGamut.boundary.volume();
        gamut += "; it holds <strong>" + percentOf(d.sharedVolume, reference) +
                 "</strong> of the reference " +
                 escapeHtml(profileLabel(d.referencePath, d.referenceSummary.description)) +
                 ", and " + percentOf(d.sharedVolume, volume) + " of it lies inside the reference";
    }
    rows += item("Gamut volume", gamut + ".");
    if (d.hasSeparation && !d.nodeInk.empty()) {
        int over = 0;
        for (const NodeInk& n : d.nodeInk) {
            over += n.nodesOverLimit;
        }
        std::string ink =
            "at most " + fixed(d.inkLimit.tablesMax, 0) + " % total ink in any table node";
        if (d.inkLimit.percent > 0.0) {
            ink += over == 0 ? ", <strong>within</strong> the ink limit of " +
                                   escapeHtml(inkLimitWords(d.inkLimit))
                             : ", <strong>above</strong> the ink limit of " +
                                   escapeHtml(inkLimitWords(d.inkLimit)) + " at " +
                                   std::to_string(over) + " nodes";
        }
        if (!d.reversals.empty()) {
            ink += "; <strong>" + std::to_string(d.reversals.size()) +
                   " ink reversals</strong> along the grey axis";
        }
        rows += item("Ink", ink + ".");
    }
    if (d.summary.hasBlackPoint) {
        rows += item("Darkest black",
                     "L* " + fixed(d.summary.blackLab.L, 1) + " (relative to the paper).");
    }
    std::string warnings;
    for (const std::string& w : reportWarnings(d)) {
        warnings += warningBox(w);
    }
    return "<section id=\"glance\">\n<h2>At a glance</h2>\n" + warnings +
           scrollingTable("<table class=\"facts glance\">\n" + rows + "</table>\n") +
           "</section>\n";
}

}  // namespace profilereport

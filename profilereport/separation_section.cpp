// Section 4 of the page: how a CMYK profile lays ink down the grey axis, and its ink limit.
#include "separation_section.h"

#include "chart_agreement.h"
#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

constexpr const char* kInkNames[] = {"C", "M", "Y", "K"};

std::string inkCells(const std::string& key, const InkAmounts& ink) {
    std::string cells;
    for (int k = 0; k < 4; ++k) {
        cells += statCell(key + "-" + kInkNames[k], ink[k], 1);
    }
    return cells + statCell(key + "-total", totalInk(ink), 1);
}

std::string inkTable(const NeutralAxis& axis) {
    std::string html =
        "<thead><tr><th rowspan=\"2\">L*</th><th colspan=\"5\">B2A1 (colorimetric), ink "
        "%</th><th colspan=\"5\">B2A0 (perceptual), ink %</th></tr>\n<tr>";
    for (int table = 0; table < 2; ++table) {
        html += "<th>C</th><th>M</th><th>Y</th><th>K</th><th>total</th>";
    }
    html += "</tr></thead>\n";
    for (int l = 0; l < NeutralAxis::kSteps; l += 10) {
        const std::string at = std::to_string(l);
        html += "<tr><th>" + at + "</th>" + inkCells("b2a1-L" + at, axis.colorimetric[l]) +
                inkCells("b2a0-L" + at, axis.perceptual[l]) + "</tr>\n";
    }
    return scrollingTable("<table class=\"grid inks\">\n" + html + "</table>\n");
}

std::string inkList(const InkAmounts& ink) {
    return "C " + fixed(ink[0], 1) + " %, M " + fixed(ink[1], 1) + " %, Y " + fixed(ink[2], 1) +
           " %, K " + fixed(ink[3], 1) + " %";
}

std::string nodeInkRows(const std::vector<NodeInk>& nodes, double limit) {
    std::string html;
    for (const NodeInk& n : nodes) {
        html += "<tr><th>" + n.tag + "</th>" + statCell(n.tag + "-max-total", n.maxTotal, 1) +
                "<td>" + inkList(n.inks) + "</td><td data-stat=\"" + n.tag +
                "-nodes-over\" data-value=\"" + std::to_string(n.nodesOverLimit) + "\">";
        if (limit <= 0.0) {
            html += "no ink limit known";
        } else if (n.nodesOverLimit == 0) {
            html += "within the limit";
        } else {
            html +=
                "<strong>" + std::to_string(n.nodesOverLimit) + " nodes above the limit</strong>";
        }
        html += "</td></tr>\n";
    }
    return html;
}

std::string limitParagraph(const InkLimit& limit) {
    std::string html = "<p>Ink limit: <strong data-stat=\"ink-limit\" data-value=\"" +
                       exact(limit.percent) + "\">" + escapeHtml(inkLimitWords(limit)) +
                       "</strong>.";
    if (limit.source == InkLimitSource::Separation && limit.blackSettingsEstimated) {
        html +=
            " The black settings of 'opz1' follow gamutforge's estimate, but the limit differs "
            "from what that estimate gives on this profile's A2B1 table (" +
            fixed(limit.tableEstimate, 0) +
            " %): the limit was given in a separation file, the black settings estimated.";
    }
    if (limit.stored >= 0.0) {
        html += " The 'opz0' tag also stores an ink limit of " + fixed(limit.stored, 0) + " %";
        html += limit.storedFollowed ? ", which the tables keep."
                                     : ", which the tables do <strong>not</strong> follow: "
                                       "gamutforge keeps that value without using it.";
    }
    return html +
           " Every node of the colour-to-device tables is checked, not only the greys.</p>\n";
}

std::string reversalList(const std::vector<InkReversal>& reversals) {
    if (reversals.empty()) {
        return "<p>No ink rises by more than " + fixed(kReversalPercent, 0) +
               " % as the grey gets lighter (from the black point up): no reversals.</p>\n";
    }
    std::string items;
    for (const InkReversal& r : reversals) {
        items += "<li>" + r.table + ": " + inkName(r.ink) + " rises from " + fixed(r.fromInk, 1) +
                 " % at L* " + std::to_string(r.fromLightness) + " to " + fixed(r.toInk, 1) +
                 " % at L* " + std::to_string(r.toLightness);
        if (r.ink != 3) {
            items += " while black goes from " + fixed(r.blackFrom, 1) + " % to " +
                     fixed(r.blackTo, 1) + " %";
        }
        items += "</li>\n";
    }
    return "<p class=\"warning\">Ink reversals along the grey axis: an ink that rises while the "
           "grey gets lighter prints uneven gradients and wastes ink.</p>\n<ul "
           "class=\"reversals\">\n" +
           items + "</ul>\n";
}

}  // namespace

std::string separationSection(const ReportData& d) {
    std::string html = "<section id=\"separation\">\n<h2>4. Separation along the grey axis</h2>\n";
    if (!d.hasSeparation) {
        return html +
               "<p>This is a profile for an RGB printer: the printer's driver decides how ink is "
               "laid down, so there is no separation to show.</p>\n</section>\n";
    }
    html +=
        "<p>The inks the profile prints for neutral greys, from black (L* 0) to paper white "
        "(L* 100), read from the tables as they hold them. The colorimetric table B2A1 is "
        "used to reproduce colours exactly, the perceptual table B2A0 for photographs. "
        "Little CMS adds black-point compensation of its own when it prints perceptually "
        "through a version 4 profile, which puts less ink into the shadows than the table "
        "holds; that is <strong>not</strong> applied here. Black (K) should take over smoothly "
        "in the shadows; the total ink must stay under the ink limit the press or paper "
        "takes.</p>\n";
    if (d.neutral.perceptualFromB2A1) {
        html +=
            "<p>The profile has no B2A0 table; its perceptual colours are printed through "
            "B2A1, which both columns show.</p>\n";
    }
    html += figureImage("figure-separation", d.separationSvg,
                        "Cyan, magenta, yellow, black and total ink along the grey axis for "
                        "B2A1 and B2A0");
    html += "<h3>Ink along the grey axis</h3>\n" + inkTable(d.neutral);
    html += "<h3>Reversals</h3>\n" + reversalList(d.reversals);
    html += "<h3>Most ink in any table node</h3>\n" + limitParagraph(d.inkLimit);
    html += scrollingTable(
        "<table class=\"grid\">\n<thead><tr><th>table</th><th>highest total ink %</th><th>inks "
        "of that node</th><th>against the limit</th></tr></thead>\n" +
        nodeInkRows(d.nodeInk, d.inkLimit.percent) + "</table>\n");
    if (d.summary.hasBlackPoint) {
        html += "<p>Black point (the darkest colour the profile prints, relative to the paper): " +
                labText(d.summary.blackLab);
        if (d.hasBlackInk) {
            html += ", printed as " + inkList(d.blackInk) + " (total " +
                    fixed(totalInk(d.blackInk), 1) + " %)";
        }
        html += ".</p>\n";
    }
    return html + "</section>\n";
}

}  // namespace profilereport

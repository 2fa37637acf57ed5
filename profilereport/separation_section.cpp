// Section 4 of the page: how a CMYK profile lays ink down the grey axis.
#include "separation_section.h"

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
        "<table class=\"grid inks\">\n<tr><th rowspan=\"2\">L*</th><th colspan=\"5\">B2A1 "
        "(colorimetric), ink %</th><th colspan=\"5\">B2A0 (perceptual), ink %</th></tr>\n<tr>";
    for (int table = 0; table < 2; ++table) {
        html += "<th>C</th><th>M</th><th>Y</th><th>K</th><th>total</th>";
    }
    html += "</tr>\n";
    for (int l = 0; l < NeutralAxis::kSteps; l += 10) {
        const std::string at = std::to_string(l);
        html += "<tr><th>" + at + "</th>" + inkCells("b2a1-L" + at, axis.colorimetric[l]) +
                inkCells("b2a0-L" + at, axis.perceptual[l]) + "</tr>\n";
    }
    return html + "</table>\n";
}

std::string inkList(const InkAmounts& ink) {
    return "C " + fixed(ink[0], 1) + " %, M " + fixed(ink[1], 1) + " %, Y " + fixed(ink[2], 1) +
           " %, K " + fixed(ink[3], 1) + " %";
}

std::string nodeInkRows(const std::vector<NodeInk>& nodes, double limit) {
    std::string html;
    for (const NodeInk& n : nodes) {
        html += "<tr><th>" + n.tag + "</th>" + statCell(n.tag + "-max-total", n.maxTotal, 1) +
                "<td>" + inkList(n.inks) + "</td><td>";
        if (limit <= 0.0) {
            html += "no ink limit recorded";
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

}  // namespace

std::string separationSection(const ReportData& d) {
    std::string html = "<section id=\"separation\">\n<h2>4. Separation along the grey axis</h2>\n";
    if (!d.hasSeparation) {
        return html +
               "<p>This is a profile for an RGB printer: the printer's driver decides how ink is "
               "laid down, so there is no separation to show.</p>\n</section>\n";
    }
    const double limit = inkLimitPercent(d.summary);
    html +=
        "<p>The inks the profile prints for neutral greys, from black (L* 0) to paper white "
        "(L* 100). The colorimetric table B2A1 is used to reproduce colours exactly, the "
        "perceptual table B2A0 for photographs. Black (K) should take over smoothly in the "
        "shadows; the total ink must stay under the ink limit the press or paper takes.</p>\n";
    html += figureImage("figure-separation", d.separationSvg,
                        "Cyan, magenta, yellow, black and total ink along the grey axis for "
                        "B2A1 and B2A0");
    html += "<h3>Ink along the grey axis</h3>\n" + inkTable(d.neutral);
    html += "<h3>Most ink in any table node</h3>\n<p>";
    html += limit > 0.0 ? "Ink limit the profile was made with (from its 'opz1' tag): <strong>" +
                              fixed(limit, 0) + " %</strong>."
                        : "The profile records no ink limit.";
    html +=
        " Every node of the colour-to-device tables is checked, not only the greys.</p>\n"
        "<table class=\"grid\">\n<tr><th>table</th><th>highest total ink %</th><th>inks of "
        "that node</th><th>against the limit</th></tr>\n" +
        nodeInkRows(d.nodeInk, limit) + "</table>\n";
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

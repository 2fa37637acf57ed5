// Small pieces of markup the page's sections share.
#include "page_elements.h"

#include <cstdlib>

#include "base64/base64.h"
#include "html_text.h"
#include "number_text.h"
#include "text_utf8.h"

namespace profilereport {

namespace {

// The width cairo gave the SVG root ("900pt"), in CSS pixels one for one.
std::string svgWidth(const std::string& svg) {
    const std::size_t root = svg.find("<svg");
    const std::size_t width = root == std::string::npos ? root : svg.find(" width=\"", root);
    if (width == std::string::npos) {
        return "800";
    }
    return fixed(std::strtod(svg.c_str() + width + 8, nullptr), 0);
}

}  // namespace

std::string figureImage(const std::string& id, const std::string& svg, const std::string& alt) {
    if (svg.empty()) {
        return "<p class=\"missing\">This figure could not be drawn.</p>\n";
    }
    return "<img class=\"figure\" id=\"" + escapeHtml(id) + "\" width=\"" + svgWidth(svg) +
           "\" alt=\"" + escapeHtml(alt) + "\" src=\"data:image/svg+xml;base64," +
           encodeBase64(svg) + "\" />\n";
}

std::string statCell(const std::string& key, double value, int decimals) {
    return "<td class=\"num\" data-stat=\"" + escapeHtml(key) + "\" data-value=\"" + exact(value) +
           "\">" + fixed(value, decimals) + "</td>";
}

std::string labText(const cmsCIELab& lab) {
    return "L* " + fixed(lab.L, 1) + "\u2003a* " + fixed(lab.a, 1) + "\u2003b* " + fixed(lab.b, 1);
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string profileLabel(const std::string& path, const std::string& description) {
    std::string name = fileName(path);
    if (!description.empty() && description != name) {
        name += " (\u201c" + description + "\u201d)";
    }
    return name;
}

std::string row(const std::string& label, const std::string& value) {
    return "<tr><th>" + escapeHtml(cleanUtf8(label)) + "</th><td>" + escapeHtml(cleanUtf8(value)) +
           "</td></tr>\n";
}

std::string scrollingTable(const std::string& tableHtml) {
    return "<div class=\"table-wrap\">\n" + tableHtml + "</div>\n";
}

std::string warningBox(const std::string& text) {
    return "<p class=\"warning\">" + escapeHtml(cleanUtf8(text)) + "</p>\n";
}

std::string inkLimitWords(const InkLimit& limit) {
    const std::string percent = fixed(limit.percent, 0) + " %";
    switch (limit.source) {
        case InkLimitSource::Separation:
            return percent +
                   ", the limit of the separation settings the profile was made with "
                   "(its 'opz1' tag)";
        case InkLimitSource::Estimated:
            return percent +
                   ", gamutforge's own estimate from the chart (recorded in 'opz1'; "
                   "no separation settings were given: the black settings there follow "
                   "the estimate's rules, and the same estimate on this profile's A2B1 "
                   "table gives " +
                   fixed(limit.tableEstimate, 0) + " %)";
        case InkLimitSource::Tables:
            return percent +
                   ", the most ink any B2A1 node asks for (the profile records no ink "
                   "limit)";
        case InkLimitSource::None:
            break;
    }
    return "none";
}

}  // namespace profilereport

// Section 1 of the page: what the profile is and how it was made.
#include "summary_section.h"

#include <algorithm>

#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

std::string gridText(const std::vector<int>& grid) {
    if (grid.empty()) {
        return "not readable";
    }
    std::string text;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        text += (i == 0 ? "" : " \u00d7 ") + std::to_string(grid[i]);
    }
    return text + " nodes";
}

std::string interpolationText(int code) {
    switch (code) {
        case 0:
            return "tetrahedral";
        case 1:
            return "Catmull-Rom cubic";
        case 2:
            return "cubic B-spline";
        default:
            return "not set";
    }
}

std::string perMille(double fraction) {
    return fraction < 0.0 ? "not set" : fixed(fraction * 100.0, 1) + " %";
}

std::string separationRows(const SeparationParams& s) {
    std::string rows;
    rows += row("Total ink limit",
                s.inkLimit < 0.0 ? "not set"
                                 : fixed(s.inkLimit * 100.0, 0) +
                                       " % \u2014 the most cyan + magenta + yellow + black the "
                                       "separation puts on paper");
    rows += row("Grey component replacement (GCR)",
                s.gcr < 0.0 ? "not set"
                            : perMille(s.gcr) +
                                  " of the grey that cyan, magenta and yellow would make is "
                                  "printed with black instead");
    rows += row("Maximum black",
                s.maxK < 0.0 ? "not set" : perMille(s.maxK) + " black in the darkest neutral");
    rows += row("Black width", s.kLength < 0.0
                                   ? "not set"
                                   : perMille(s.kLength) +
                                         " \u2014 how far black reaches from the shadows towards "
                                         "the paper (0 % shadows only, 100 % up to white)");
    rows += row("Black in dark colours", s.kOptimize < 0.0
                                             ? "not set"
                                             : "black replaces " + perMille(s.kOptimize) +
                                                   " of the coloured inks of dark colours");
    rows += row("Neutral tolerance",
                s.chromaTolerance < 0.0
                    ? "not set (0.5 chroma units)"
                    : fixed(s.neutralTolerance(), 2) +
                          " chroma units \u2014 colours this close to grey are treated as grey");
    rows += row("Separation smoothing",
                s.smoothing < 0 ? "not set"
                                : std::to_string(s.smoothing) + " (0 none \u2026 10 strongest)");
    rows += row("Separation interpolation", interpolationText(s.interpolation));
    return rows;
}

std::string profileRows(const ProfileParams& p, bool rgb) {
    std::string rows;
    rows += row("Device-to-colour (A2B) tables asked for",
                std::to_string(a2bGridSize(p.a2bResolution, rgb)) + " nodes per axis");
    rows += row("Colour-to-device (B2A) tables asked for",
                std::to_string(b2aGridSize(p.b2aResolution)) + " nodes per axis");
    rows += row("Interpolation while sampling", interpolationText(p.interpolation));
    rows += row("Smoothing", std::to_string(p.smoothing) + " (0 none \u2026 10 strongest)");
    rows += row("Perceptual shadow contrast curve", p.contrast > 0 ? "on" : "off");
    rows += row("Grey axis kept neutral in the inverse", p.preserveGrey > 0 ? "yes" : "no");
    rows += row("Black levels of a measured chart",
                p.fitAllPatches == 1 ? "every level the chart measured (levels that stop short of "
                                       "full ink through the correction)"
                : p.keepKLevels == 1
                    ? "every level the chart measured"
                    : "only levels whose patch lattice does not grow with black (the default)");
    rows += row("Model of a measured chart",
                p.fitAllPatches == 1
                    ? "the patch lattices, corrected to fit every measured patch"
                    : "the patch lattices (the default)");
    rows += row("Inverse construction mode", std::to_string(p.mode) + " (of 0 \u2026 3)");
    rows += row("Inverse weighting light / mid / shadow",
                std::to_string(p.weightLight) + " / " + std::to_string(p.weightMid) + " / " +
                    std::to_string(p.weightShadow) + " %");
    rows += row("Open shadows, dynamic white",
                std::to_string(p.openShadows) + " %, " + std::to_string(p.dynamicWhite) + " %");
    return rows;
}

}  // namespace

std::string printerKindText(PrinterKind kind, const std::string& colourSpace) {
    switch (kind) {
        case PrinterKind::Cmyk:
            return "CMYK printer";
        case PrinterKind::Rgb:
            return "RGB printer (device values R, G, B)";
        case PrinterKind::RgbAsCmyk:
            return "RGB printer, written as CMYK: its 'xspc' tag says the C, M and Y axes are "
                   "inverted R, G and B (C = 100 % \u2212 R) and K is not used";
        case PrinterKind::Other:
            break;
    }
    return colourSpace + " device";
}

std::string summarySection(const ReportData& d) {
    const IccSummary& s = d.summary;
    std::string html = "<section id=\"summary\">\n<h2>1. Summary</h2>\n<table class=\"facts\">\n";
    html += row("Profile file", fileName(d.profilePath));
    html += row("Description", s.description.empty() ? "(none)" : s.description);
    html += row("Printer", printerKindText(d.kind, s.colourSpace));
    html += row("Colour space / connection space", s.colourSpace + " / " + s.pcs);
    html += row("Profile class", s.deviceClass);
    html += row("ICC version", s.version);
    html += row("Created", s.created.empty() ? "not recorded" : s.created);
    html += row("Media white (paper), absolute",
                s.hasWhitePoint ? labText(s.whiteLab) : "not recorded");
    html += row("Black point, relative to the paper",
                s.hasBlackPoint ? labText(s.blackLab) : "not found");
    html += row("A2B1 table (device \u2192 colour)", gridText(s.a2bGrid));
    html += row("B2A1 table (colour \u2192 device)", gridText(s.b2aGrid));
    if (!s.copyright.empty()) {
        html += row("Copyright", s.copyright);
    }
    html += "</table>\n";
    if (!s.b2aGrid.empty() && *std::max_element(s.b2aGrid.begin(), s.b2aGrid.end()) <= 5) {
        html +=
            "<p class=\"warning\">The B2A1 table has no more than 5 nodes per axis: this "
            "looks like an intermediate profile (gamutforge's stage-1 profile carries a "
            "placeholder there). The round trip, the gamut and the separation below are "
            "those of the placeholder, not of a finished profile.</p>\n";
    }
    html += "<h3>How it was made</h3>\n";
    if (!s.hasSeparationParams && !s.hasProfileParams) {
        html +=
            "<p>The profile carries no making parameters (no readable 'opz0' and 'opz1' "
            "tags): it was not made by gamutforge.</p>\n";
    }
    if (s.hasSeparationParams) {
        html += "<h4>Separation (the 'opz1' tag)</h4>\n<table class=\"facts\">\n" +
                separationRows(s.separationParams) + "</table>\n";
    }
    if (s.hasProfileParams) {
        html += "<h4>Tables (the 'opz0' tag)</h4>\n<table class=\"facts\">\n" +
                profileRows(s.profileParams, d.kind != PrinterKind::Cmyk) + "</table>\n";
    }
    return html + "</section>\n";
}

}  // namespace profilereport

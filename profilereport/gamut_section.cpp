// Section 3 of the page: the gamut, its volume, and how much of it the reference shares.
#include "gamut_section.h"

#include "html_text.h"
#include "number_text.h"
#include "page_elements.h"

namespace profilereport {

namespace {

std::string volumeSpan(const char* key, double volume) {
    return std::string("<span class=\"volume\" data-stat=\"") + key + "\" data-value=\"" +
           exact(volume) + "\">" + grouped(volume) + " \u0394E\u00b3</span>";
}

std::string shareSpan(const char* key, double part, double whole) {
    const double share = whole > 0.0 ? part / whole : 0.0;
    return std::string("<strong data-stat=\"") + key + "\" data-value=\"" + exact(share) + "\">" +
           fixed(100.0 * share, 1) + " %</strong>";
}

std::string limitSentence(const InkLimit& limit, PrinterKind kind) {
    if (kind == PrinterKind::Rgb) {
        return "every RGB value";
    }
    if (limit.percent <= 0.0) {
        return "every device value (no ink limit is known)";
    }
    return "device values within the ink limit of " + escapeHtml(inkLimitWords(limit));
}

}  // namespace

std::string gamutSection(const ReportData& d) {
    const double volume = d.gamut.boundary.volume();
    std::string html = "<section id=\"gamut\">\n<h2>3. Gamut</h2>\n<p>";
    html += "Gamut volume of this profile: " + volumeSpan("volume-profile", volume) +
            ", traced over " + limitSentence(d.gamut.inkLimit, d.gamut.kind) + ".";
    if (d.hasReference) {
        const double referenceVolume = d.referenceGamut.boundary.volume();
        html += " Reference " +
                escapeHtml(profileLabel(d.referencePath, d.referenceSummary.description)) + ": " +
                volumeSpan("volume-reference", referenceVolume) + ", traced over " +
                limitSentence(d.referenceGamut.inkLimit, d.referenceGamut.kind) + ".</p>\n<p>";
        html += "This profile holds " +
                shareSpan("reference-inside-profile", d.sharedVolume, referenceVolume) +
                " of the reference's gamut, and " +
                shareSpan("profile-inside-reference", d.sharedVolume, volume) +
                " of its own gamut lies inside the reference's (shared volume " +
                volumeSpan("volume-shared", d.sharedVolume) +
                "). A ratio of the two volumes alone would hide what either cannot reach.";
    }
    html +=
        "</p>\n<p class=\"note\">How the gamut is found, the same way for every profile: every "
        "two-dimensional face of the allowed device values (two inks at 0 or 100 %, or one so "
        "and the others on the ink limit) is sampled finely and taken through the forward "
        "table A2B1 (relative colorimetric) alone, and at every " +
        fixed(GamutBoundary::kLightnessStep, 0) + " L* and every " +
        fixed(360.0 / GamutBoundary::kHues, 0) +
        "\u00b0 of hue the gamut reaches as far from the grey axis as the farthest of these "
        "surfaces. The volume adds up the areas of these L* slices and is given in cubic "
        "CIELAB units (\u0394E\u00b3); a press on coated paper reaches a few hundred "
        "thousand. The shared volume takes the smaller reach of the two gamuts on every "
        "ray.</p>\n";
    html +=
        "<p>In the pictures the colours inside this profile's gamut are shown at full "
        "strength and those outside it faded; the solid line is this profile";
    if (d.hasReference) {
        html +=
            ", the dashed line the reference, and the red hatching marks where the reference "
            "reaches beyond this profile";
    }
    html +=
        ". Colours are shown through sRGB, so the most saturated printable colours look "
        "duller on screen than on paper.</p>\n";
    html += figureImage("figure-gamut-top", d.topViewSvg,
                        "The whole gamut seen from above: for every hue the largest chroma at "
                        "any lightness");
    html += "<h3>Slices at L* 10 to 90</h3>\n";
    html += figureImage("figure-gamut-slices", d.slicesSvg,
                        "Nine a*b* slices of the gamut at L* 10, 20, ... 90");
    return html + "</section>\n";
}

}  // namespace profilereport

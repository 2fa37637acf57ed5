// Section 3 of the page: the gamut, its volume and the reference's.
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

}  // namespace

std::string gamutSection(const ReportData& d) {
    const double volume = d.gamut.volume();
    std::string html = "<section id=\"gamut\">\n<h2>3. Gamut</h2>\n<p>";
    html += "Gamut volume of this profile: " + volumeSpan("volume-profile", volume) + ".";
    if (d.hasReference) {
        const double referenceVolume = d.referenceGamut.volume();
        html += " Reference " +
                escapeHtml(profileLabel(d.referencePath, d.referenceSummary.description)) + ": " +
                volumeSpan("volume-reference", referenceVolume) + ".";
        if (referenceVolume > 0.0) {
            html += " This profile's gamut is <strong>" +
                    fixed(100.0 * volume / referenceVolume, 0) + " %</strong> of the reference's.";
        }
    }
    html +=
        "</p>\n<p class=\"note\">How the gamut is found, the same way for every profile: "
        "from the grey axis outwards, at every " +
        fixed(GamutBoundary::kLightnessStep, 0) + " L* and every " +
        fixed(360.0 / GamutBoundary::kHues, 0) +
        "\u00b0 of hue, the gamut reaches the largest chroma whose colour comes back "
        "through the profile's B2A1 and A2B1 tables within " +
        fixed(GamutBoundary::kTolerance, 0) +
        " \u0394E*ab. The volume adds up the areas of these L* slices and is given in "
        "cubic CIELAB units (\u0394E\u00b3); a press on coated paper reaches a few "
        "hundred thousand.</p>\n";
    html +=
        "<p>In the pictures the colours inside this profile's gamut are shown at full "
        "strength and those outside it faded; the solid line is this profile";
    if (d.hasReference) {
        html += ", the dashed line the reference";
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

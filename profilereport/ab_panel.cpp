// One a*b* plot of a gamut: the hue-true plane, the profile's outline and the reference's.
#include "ab_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace profilereport {

namespace {

constexpr Colour kBlack{0.0, 0.0, 0.0};
constexpr Colour kWhite{1.0, 1.0, 1.0};
constexpr Colour kBeyond{0.85, 0.05, 0.1};

void outlinePath(cairo_t* cr, const PlotFrame& frame, const std::vector<double>& chroma,
                 bool fresh = true) {
    if (fresh) {
        cairo_new_path(cr);
    }
    const int hues = static_cast<int>(chroma.size());
    for (int h = 0; h < hues; ++h) {
        const double angle = 2.0 * std::numbers::pi * h / hues;
        const double x = frame.px(chroma[h] * std::cos(angle));
        const double y = frame.py(chroma[h] * std::sin(angle));
        if (h == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

// Red hatching inside `reference` and outside `profile`: the colours the
// reference reaches and the profile does not.
void hatchBeyond(cairo_t* cr, const PlotFrame& frame, const std::vector<double>& reference,
                 const std::vector<double>& profile) {
    frame.clip(cr);
    outlinePath(cr, frame, reference);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, frame.left(), frame.top(), frame.width(), frame.height());
    outlinePath(cr, frame, profile, false);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, kBeyond.r, kBeyond.g, kBeyond.b, 0.28);
    cairo_paint(cr);
    setStroke(cr, kBeyond, 1.2, Mark::Line);
    const double span = frame.width() + frame.height();
    for (double d = -frame.height(); d < span; d += 7.0) {
        cairo_move_to(cr, frame.left() + d, frame.top() + frame.height());
        cairo_line_to(cr, frame.left() + d + frame.height(), frame.top());
    }
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
}

}  // namespace

double abRange(const std::vector<const std::vector<double>*>& outlines) {
    double largest = 0.0;
    for (const auto* outline : outlines) {
        if (outline != nullptr && !outline->empty()) {
            largest = std::max(largest, *std::max_element(outline->begin(), outline->end()));
        }
    }
    return std::max(60.0, std::ceil((largest + 4.0) / 20.0) * 20.0);
}

Axis abAxis(double range, const std::string& title) {
    return Axis{-range, range, range > 60.0 ? 40.0 : 20.0, title};
}

void drawAbPanel(cairo_t* cr, const PlotFrame& frame, cairo_surface_t* plane,
                 const AbOutlines& outlines, const std::string& title) {
    paintHuePlane(cr, plane, frame.left(), frame.top(), frame.width());
    // Faded outside the gamut, full colour inside.
    frame.clip(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.72);
    cairo_paint(cr);
    cairo_restore(cr);
    frame.clip(cr);
    outlinePath(cr, frame, *outlines.profile);
    cairo_clip(cr);
    paintHuePlane(cr, plane, frame.left(), frame.top(), frame.width());
    cairo_restore(cr);

    if (outlines.reference != nullptr) {
        hatchBeyond(cr, frame, *outlines.reference, *outlines.profile);
    }
    frame.drawGrid(cr);
    frame.clip(cr);
    outlinePath(cr, frame, *outlines.profile);
    setStroke(cr, kBlack, 2.0, Mark::Line);
    cairo_stroke(cr);
    if (outlines.reference != nullptr) {
        outlinePath(cr, frame, *outlines.reference);
        setStroke(cr, kBlack, 3.2, Mark::Line);
        cairo_stroke_preserve(cr);
        setStroke(cr, kWhite, 1.8, Mark::Dashed);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    frame.drawAxes(cr);
    frame.drawTitle(cr, title);
}

void drawAbLegend(cairo_t* cr, double x, double bottom, bool withReference) {
    std::vector<LegendEntry> outlines{{"this profile", kBlack, Mark::Line, {}}};
    std::vector<LegendEntry> areas{
        {"faded: outside this profile's gamut", {0.85, 0.85, 0.85}, Mark::Box, {0.5, 0.5, 0.5}}};
    if (withReference) {
        outlines.push_back({"reference profile", kWhite, Mark::Dashed, kBlack});
        areas.push_back({"reference beyond this profile", {0.95, 0.7, 0.7}, Mark::Box, kBeyond});
    }
    drawLegend(cr, x, bottom - 24.0, outlines);
    drawLegend(cr, x, bottom, areas);
}

}  // namespace profilereport

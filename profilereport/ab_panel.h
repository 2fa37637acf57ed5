// One a*b* plot of a gamut: the hue-true plane, the profile's outline and the reference's.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "hue_plane.h"
#include "plot_frame.h"

namespace profilereport {

// One a*b* plot: the hue-true plane, full colour inside the profile's outline
// and faded outside it, the profile's outline solid, the reference's dashed.
// The outlines hold one chroma per degree of hue.
struct AbOutlines {
    const std::vector<double>* profile = nullptr;
    const std::vector<double>* reference = nullptr;  // may be null
};

// The half-width of the a*b* square that holds every outline with a margin.
double abRange(const std::vector<const std::vector<double>*>& outlines);

void drawAbPanel(cairo_t* cr, const PlotFrame& frame, cairo_surface_t* plane,
                 const AbOutlines& outlines, const std::string& title);

// Axis for a* or b* over [-range, range].
Axis abAxis(double range, const std::string& title);

// The legend of the outlines and areas, in two rows ending at `bottom`.
void drawAbLegend(cairo_t* cr, double x, double bottom, bool withReference);

}  // namespace profilereport

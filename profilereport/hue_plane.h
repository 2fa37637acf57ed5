// The hue-true bitmap of the a*b* plane that gamut plots are drawn on.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>

#include "srgb_preview.h"

namespace profilereport {

struct SurfaceDestroyer {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceDestroyer>;

// A square bitmap of the a*b* plane from -range to +range on both axes (b*
// upwards), each pixel the sRGB look of the colour at the L* that
// `lightnessAt(a, b)` gives: the hue-true ground of an a*b* plot.
SurfaceHandle makeHuePlane(const SrgbPreview& preview, int pixels, double range,
                           const std::function<double(double a, double b)>& lightnessAt);

// Paints `plane` over the plot square from (x, y) with `side` pixels.
void paintHuePlane(cairo_t* cr, cairo_surface_t* plane, double x, double y, double side);

}  // namespace profilereport

// The hue-true bitmap of the a*b* plane that gamut plots are drawn on.
#include "hue_plane.h"

#include <vector>

namespace profilereport {

SurfaceHandle makeHuePlane(const SrgbPreview& preview, int pixels, double range,
                           const std::function<double(double a, double b)>& lightnessAt) {
    SurfaceHandle plane(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels));
    if (cairo_surface_status(plane.get()) != CAIRO_STATUS_SUCCESS) {
        return plane;
    }
    std::vector<cmsCIELab> lab(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels));
    for (int row = 0; row < pixels; ++row) {
        const double b = range - (row + 0.5) * 2.0 * range / pixels;
        for (int column = 0; column < pixels; ++column) {
            const double a = -range + (column + 0.5) * 2.0 * range / pixels;
            lab[static_cast<std::size_t>(row) * pixels + column] = {lightnessAt(a, b), a, b};
        }
    }
    std::vector<uint8_t> rgb;
    preview.convert(lab, rgb);
    cairo_surface_flush(plane.get());
    unsigned char* data = cairo_image_surface_get_data(plane.get());
    const int stride = cairo_image_surface_get_stride(plane.get());
    for (int row = 0; row < pixels; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = 0; column < pixels; ++column) {
            const uint8_t* p = &rgb[(static_cast<std::size_t>(row) * pixels + column) * 3];
            line[column] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
        }
    }
    cairo_surface_mark_dirty(plane.get());
    return plane;
}

void paintHuePlane(cairo_t* cr, cairo_surface_t* plane, double x, double y, double side) {
    const int pixels = cairo_image_surface_get_width(plane);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, side, side);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, side / pixels, side / pixels);
    cairo_set_source_surface(cr, plane, 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace profilereport

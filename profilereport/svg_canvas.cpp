// A cairo drawing that ends up as the text of one SVG document.
#include "svg_canvas.h"

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

namespace profilereport {

SvgCanvas::SvgCanvas(double width, double height) : width_(width), height_(height) {
    surface_ = cairo_svg_surface_create_for_stream(&SvgCanvas::append, this, width, height);
    cr_ = cairo_create(surface_);
    // White ground: the page may sit on any background.
    cairo_set_source_rgb(cr_, 1.0, 1.0, 1.0);
    cairo_paint(cr_);
}

SvgCanvas::~SvgCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool SvgCanvas::finish(std::string& svg) {
    const bool drawn = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_finish(surface_);
    const bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    svg = bytes_;
    return drawn && written && !svg.empty();
}

cairo_status_t SvgCanvas::append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<SvgCanvas*>(closure)->bytes_.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void releaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace profilereport

// A cairo drawing that ends up as the text of one SVG document.
#pragma once

#include <cairo.h>

#include <string>

namespace profilereport {

// A cairo drawing that ends up as the text of one SVG document (text drawn
// as glyph outlines, bitmaps embedded), so a figure needs no font or file
// beside the page.
class SvgCanvas {
  public:
    SvgCanvas(double width, double height);
    ~SvgCanvas();
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;

    cairo_t* cr() const { return cr_; }
    double width() const { return width_; }
    double height() const { return height_; }
    // Ends the drawing; false when cairo reported an error along the way.
    bool finish(std::string& svg);

  private:
    static cairo_status_t append(void* closure, const unsigned char* data, unsigned int length);

    double width_;
    double height_;
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Releases what cairo and fontconfig keep for the whole process (font caches),
// so that a leak checker sees only real leaks. Call once, after the last canvas.
void releaseDrawingCaches();

}  // namespace profilereport

// Axes, text and legends that every figure draws on cairo the same way.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace profilereport {

// The few things every figure draws on cairo the same way: text, axes with
// ticks and titles, a legend.

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

enum class Align { Left, Centre, Right };

void drawText(cairo_t* cr, double x, double y, const std::string& text, double size,
              Align align = Align::Left, bool bold = false);

struct Axis {
    double min = 0.0;
    double max = 1.0;
    double tickStep = 0.1;
    std::string title;  // with the unit, e.g. "total ink (%)"
};

// One plot area in figure coordinates (pixels) with its two data axes.
class PlotFrame {
  public:
    PlotFrame(double left, double top, double width, double height, Axis x, Axis y);

    double px(double x) const;
    double py(double y) const;
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }

    // Light grid lines at the ticks.
    void drawGrid(cairo_t* cr) const;
    // Frame, tick marks, tick labels and the axis titles.
    void drawAxes(cairo_t* cr) const;
    void drawTitle(cairo_t* cr, const std::string& title) const;
    // Restricts drawing to the plot area until cairo_restore.
    void clip(cairo_t* cr) const;

  private:
    double left_, top_, width_, height_;
    Axis x_, y_;
};

enum class Mark { Line, Dashed, Dotted, Box };

struct LegendEntry {
    std::string label;
    Colour colour;
    Mark mark = Mark::Line;
    Colour outline{};  // second colour of a dashed line or a box's frame
};

void setStroke(cairo_t* cr, Colour colour, double width, Mark mark);
// One row of entries from (x, y), the baseline of the text.
void drawLegend(cairo_t* cr, double x, double y, const std::vector<LegendEntry>& entries);

}  // namespace profilereport

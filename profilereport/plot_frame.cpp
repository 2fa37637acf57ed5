// Axes, text and legends that every figure draws on cairo the same way.
#include "plot_frame.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace profilereport {

namespace {

constexpr double kTickLabelSize = 11.0;
constexpr double kTitleSize = 12.5;
constexpr double kTickLength = 5.0;
constexpr Colour kInk{0.15, 0.15, 0.15};

std::string tickLabel(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// Tick values from min to max, computed by count so that rounding does not
// lose the last one.
std::vector<double> ticks(const Axis& axis) {
    std::vector<double> values;
    const double first = std::ceil(axis.min / axis.tickStep - 1e-9);
    const double last = std::floor(axis.max / axis.tickStep + 1e-9);
    for (double k = first; k <= last; k += 1.0) {
        values.push_back(k * axis.tickStep);
    }
    return values;
}

}  // namespace

void drawText(cairo_t* cr, double x, double y, const std::string& text, double size, Align align,
              bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    double start = x;
    if (align == Align::Centre) {
        start = x - extents.x_advance / 2.0;
    } else if (align == Align::Right) {
        start = x - extents.x_advance;
    }
    cairo_move_to(cr, start, y);
    cairo_show_text(cr, text.c_str());
}

PlotFrame::PlotFrame(double left, double top, double width, double height, Axis x, Axis y)
    : left_(left), top_(top), width_(width), height_(height), x_(std::move(x)), y_(std::move(y)) {}

double PlotFrame::px(double x) const {
    return left_ + (x - x_.min) / (x_.max - x_.min) * width_;
}

double PlotFrame::py(double y) const {
    return top_ + height_ - (y - y_.min) / (y_.max - y_.min) * height_;
}

void PlotFrame::drawGrid(cairo_t* cr) const {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.12);
    cairo_set_line_width(cr, 0.8);
    for (const double x : ticks(x_)) {
        cairo_move_to(cr, px(x), top_);
        cairo_line_to(cr, px(x), top_ + height_);
    }
    for (const double y : ticks(y_)) {
        cairo_move_to(cr, left_, py(y));
        cairo_line_to(cr, left_ + width_, py(y));
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PlotFrame::drawAxes(cairo_t* cr) const {
    cairo_save(cr);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, left_, top_, width_, height_);
    for (const double x : ticks(x_)) {
        cairo_move_to(cr, px(x), top_ + height_);
        cairo_line_to(cr, px(x), top_ + height_ + kTickLength);
    }
    for (const double y : ticks(y_)) {
        cairo_move_to(cr, left_, py(y));
        cairo_line_to(cr, left_ - kTickLength, py(y));
    }
    cairo_stroke(cr);
    for (const double x : ticks(x_)) {
        drawText(cr, px(x), top_ + height_ + kTickLength + 13.0, tickLabel(x), kTickLabelSize,
                 Align::Centre);
    }
    for (const double y : ticks(y_)) {
        drawText(cr, left_ - kTickLength - 3.0, py(y) + 4.0, tickLabel(y), kTickLabelSize,
                 Align::Right);
    }
    drawText(cr, left_ + width_ / 2.0, top_ + height_ + 38.0, x_.title, kTitleSize, Align::Centre);
    cairo_save(cr);
    cairo_translate(cr, left_ - 40.0, top_ + height_ / 2.0);
    cairo_rotate(cr, -std::numbers::pi / 2.0);
    drawText(cr, 0.0, 0.0, y_.title, kTitleSize, Align::Centre);
    cairo_restore(cr);
    cairo_restore(cr);
}

void PlotFrame::drawTitle(cairo_t* cr, const std::string& title) const {
    cairo_save(cr);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
    drawText(cr, left_ + width_ / 2.0, top_ - 9.0, title, 13.0, Align::Centre, true);
    cairo_restore(cr);
}

void PlotFrame::clip(cairo_t* cr) const {
    cairo_save(cr);
    cairo_rectangle(cr, left_, top_, width_, height_);
    cairo_clip(cr);
}

void setStroke(cairo_t* cr, Colour colour, double width, Mark mark) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (mark == Mark::Dashed) {
        const double dash[] = {7.0, 4.0};
        cairo_set_dash(cr, dash, 2, 0.0);
    } else if (mark == Mark::Dotted) {
        const double dash[] = {1.5, 3.0};
        cairo_set_dash(cr, dash, 2, 0.0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0.0);
    }
}

void drawLegend(cairo_t* cr, double x, double y, const std::vector<LegendEntry>& entries) {
    cairo_save(cr);
    double at = x;
    for (const LegendEntry& e : entries) {
        if (e.mark == Mark::Box) {
            cairo_rectangle(cr, at, y - 10.0, 18.0, 11.0);
            cairo_set_source_rgb(cr, e.colour.r, e.colour.g, e.colour.b);
            cairo_fill_preserve(cr);
            setStroke(cr, e.outline, 1.0, Mark::Line);
            cairo_stroke(cr);
        } else {
            if (e.mark == Mark::Dashed) {
                // Dashed lines are drawn over a solid line of the second colour
                // so they stay visible on any background.
                setStroke(cr, e.outline, 3.5, Mark::Line);
                cairo_move_to(cr, at, y - 4.5);
                cairo_line_to(cr, at + 26.0, y - 4.5);
                cairo_stroke(cr);
            }
            setStroke(cr, e.colour, e.mark == Mark::Dotted ? 2.0 : 2.2, e.mark);
            cairo_move_to(cr, at, y - 4.5);
            cairo_line_to(cr, at + 26.0, y - 4.5);
            cairo_stroke(cr);
        }
        const double markWidth = e.mark == Mark::Box ? 18.0 : 26.0;
        cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
        cairo_text_extents_t extents;
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, kTitleSize);
        cairo_text_extents(cr, e.label.c_str(), &extents);
        drawText(cr, at + markWidth + 6.0, y, e.label, kTitleSize);
        at += markWidth + 6.0 + extents.x_advance + 22.0;
    }
    cairo_restore(cr);
}

}  // namespace profilereport

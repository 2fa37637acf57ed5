// The figure of C, M, Y, K and total ink along the grey axis.
#include "separation_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot_frame.h"
#include "svg_canvas.h"

namespace profilereport {

namespace {

constexpr Colour kCyan{0.0, 0.62, 0.86};
constexpr Colour kMagenta{0.86, 0.0, 0.52};
constexpr Colour kYellow{0.90, 0.74, 0.0};
constexpr Colour kBlack{0.0, 0.0, 0.0};
constexpr Colour kTotal{0.35, 0.35, 0.35};
constexpr Colour kLimit{0.85, 0.1, 0.1};
constexpr Colour kBlackPoint{0.45, 0.3, 0.6};
constexpr Colour kWhite{1.0, 1.0, 1.0};

constexpr double kPanelWidth = 400.0;
constexpr double kPanelHeight = 210.0;

void drawCurve(cairo_t* cr, const PlotFrame& frame, const std::vector<InkAmounts>& inks,
               int channel, Colour colour) {
    cairo_new_path(cr);
    for (std::size_t l = 0; l < inks.size(); ++l) {
        const double value = channel < 4 ? inks[l][channel] : totalInk(inks[l]);
        const double x = frame.px(static_cast<double>(l));
        if (l == 0) {
            cairo_move_to(cr, x, frame.py(value));
        } else {
            cairo_line_to(cr, x, frame.py(value));
        }
    }
    setStroke(cr, colour, channel < 4 ? 2.2 : 2.6, Mark::Line);
    cairo_stroke(cr);
}

void drawVertical(cairo_t* cr, const PlotFrame& frame, double x, Colour colour) {
    setStroke(cr, colour, 1.6, Mark::Dotted);
    cairo_move_to(cr, frame.px(x), frame.top());
    cairo_line_to(cr, frame.px(x), frame.top() + frame.height());
    cairo_stroke(cr);
}

std::string limitLabel(double limit) {
    char text[48];
    std::snprintf(text, sizeof text, "ink limit %.0f %%", limit);
    return text;
}

}  // namespace

bool drawSeparation(const NeutralAxis& axis, double inkLimit, double blackLightness,
                    std::string& svg) {
    double largestTotal = inkLimit;
    for (const auto* inks : {&axis.colorimetric, &axis.perceptual}) {
        for (const InkAmounts& ink : *inks) {
            largestTotal = std::max(largestTotal, totalInk(ink));
        }
    }
    const double totalMax = std::max(100.0, std::ceil(largestTotal / 50.0 + 0.2) * 50.0);

    SvgCanvas canvas(2 * kPanelWidth + 190.0, 2 * kPanelHeight + 230.0);
    cairo_t* cr = canvas.cr();
    const struct {
        const std::vector<InkAmounts>* inks;
        const char* title;
    } columns[] = {{&axis.colorimetric, "B2A1 (colorimetric)"},
                   {&axis.perceptual, "B2A0 (perceptual)"}};
    for (int c = 0; c < 2; ++c) {
        const double left = 75.0 + c * (kPanelWidth + 90.0);
        const PlotFrame channels(left, 30.0, kPanelWidth, kPanelHeight,
                                 Axis{0.0, 100.0, 10.0, "L* of the grey (a* = b* = 0)"},
                                 Axis{0.0, 100.0, 20.0, "ink (%)"});
        const PlotFrame total(
            left, 30.0 + kPanelHeight + 80.0, kPanelWidth, kPanelHeight,
            Axis{0.0, 100.0, 10.0, "L* of the grey (a* = b* = 0)"},
            Axis{0.0, totalMax, totalMax > 200.0 ? 100.0 : 50.0, "total ink (%)"});
        for (const PlotFrame* frame : {&channels, &total}) {
            frame->drawGrid(cr);
            frame->clip(cr);
            if (blackLightness > 0.0) {
                drawVertical(cr, *frame, blackLightness, kBlackPoint);
            }
            cairo_restore(cr);
        }
        channels.clip(cr);
        const Colour inkColours[] = {kCyan, kMagenta, kYellow, kBlack};
        for (int k = 0; k < 4; ++k) {
            drawCurve(cr, channels, *columns[c].inks, k, inkColours[k]);
        }
        cairo_restore(cr);
        total.clip(cr);
        if (inkLimit > 0.0) {
            setStroke(cr, kLimit, 1.8, Mark::Dashed);
            cairo_move_to(cr, total.left(), total.py(inkLimit));
            cairo_line_to(cr, total.left() + total.width(), total.py(inkLimit));
            cairo_stroke(cr);
        }
        drawCurve(cr, total, *columns[c].inks, 4, kTotal);
        cairo_restore(cr);
        channels.drawAxes(cr);
        channels.drawTitle(cr, std::string(columns[c].title) + ": inks");
        total.drawAxes(cr);
        total.drawTitle(cr, std::string(columns[c].title) + ": total ink");
    }
    std::vector<LegendEntry> first{{"cyan", kCyan, Mark::Line, {}},
                                   {"magenta", kMagenta, Mark::Line, {}},
                                   {"yellow", kYellow, Mark::Line, {}},
                                   {"black", kBlack, Mark::Line, {}},
                                   {"total ink", kTotal, Mark::Line, {}}};
    std::vector<LegendEntry> second;
    if (inkLimit > 0.0) {
        second.push_back({limitLabel(inkLimit), kLimit, Mark::Dashed, kWhite});
    }
    if (blackLightness > 0.0) {
        second.push_back({"black point L*", kBlackPoint, Mark::Dotted, {}});
    }
    drawLegend(cr, 75.0, canvas.height() - 42.0, first);
    drawLegend(cr, 75.0, canvas.height() - 16.0, second);
    return canvas.finish(svg);
}

}  // namespace profilereport

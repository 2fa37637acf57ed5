// The histogram of colour differences, prediction and round trip side by side.
#include "accuracy_histogram_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "plot_frame.h"
#include "svg_canvas.h"

namespace profilereport {

namespace {

constexpr double kBinWidth = 0.5;
constexpr Colour kPredicted{0.16, 0.38, 0.70};
constexpr Colour kRoundTrip{0.93, 0.55, 0.15};
constexpr Colour kFrame{0.2, 0.2, 0.2};
// The least height of a bar of one patch or more, and the height below which
// a bar says its count.
constexpr double kLeastBar = 3.0;
constexpr double kLabelledBar = 14.0;

std::string percentileLabel(const char* what, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s 95 %%: %.2f", what, value);
    return text;
}

double niceStep(double largest) {
    for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0}) {
        if (largest / step <= 8.0) {
            return step;
        }
    }
    return 1000.0;
}

}  // namespace

bool drawAccuracyHistogram(const std::vector<double>& predicted, const DeltaEStats& predictedStats,
                           const std::vector<double>& roundTrip, const DeltaEStats& roundTripStats,
                           std::string& svg) {
    // Up to the larger maximum, at least 4 and at most 12 ΔE; beyond that
    // the last band collects the rest.
    const double upper =
        std::clamp(std::ceil(std::max(predictedStats.max, roundTripStats.max)), 4.0, 12.0);
    const int bins = static_cast<int>(upper / kBinWidth);
    const std::vector<int> a = deltaEHistogram(predicted, kBinWidth, bins);
    const std::vector<int> b = deltaEHistogram(roundTrip, kBinWidth, bins);
    const int largest =
        std::max(*std::max_element(a.begin(), a.end()), *std::max_element(b.begin(), b.end()));
    const double step = niceStep(largest);
    const double yMax = std::max(step, std::ceil(largest * 1.08 / step) * step);

    SvgCanvas canvas(900.0, 400.0);
    cairo_t* cr = canvas.cr();
    const PlotFrame frame(
        80.0, 30.0, 790.0, 260.0,
        Axis{0.0, upper, upper > 8.0 ? 1.0 : 0.5,
             "CIEDE2000 colour difference (ΔE00); the last band holds all larger"},
        Axis{0.0, yMax, step, "patches"});
    frame.drawGrid(cr);
    // The two bars of a band fill it side by side, with a hair of white
    // between bands; a band of a few patches stays visible however tall
    // the largest band is, and says its count.
    const double band = frame.px(kBinWidth) - frame.px(0.0);
    const double gap = std::min(2.0, band * 0.08);
    const double barWidth = (band - gap) / 2.0;
    for (int i = 0; i < bins; ++i) {
        const double x = frame.px(i * kBinWidth) + gap / 2.0;
        for (const auto& [counts, colour, offset] :
             {std::tuple{&a, kPredicted, 0.0}, std::tuple{&b, kRoundTrip, barWidth}}) {
            const int count = (*counts)[i];
            if (count == 0) {
                continue;
            }
            const double h = std::max(kLeastBar, frame.py(0.0) - frame.py(count));
            cairo_rectangle(cr, x + offset, frame.py(0.0) - h, barWidth, h);
            cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
            cairo_fill(cr);
            if (h < kLabelledBar) {
                cairo_set_source_rgb(cr, kFrame.r, kFrame.g, kFrame.b);
                drawText(cr, x + offset + barWidth / 2.0, frame.py(0.0) - h - 3.0,
                         std::to_string(count), 9.0, Align::Centre);
            }
        }
    }
    frame.clip(cr);
    for (const auto& [value, colour] :
         {std::pair{predictedStats.p95, kPredicted}, std::pair{roundTripStats.p95, kRoundTrip}}) {
        if (value > upper) {
            continue;
        }
        setStroke(cr, colour, 1.8, Mark::Dashed);
        cairo_move_to(cr, frame.px(value), frame.top());
        cairo_line_to(cr, frame.px(value), frame.top() + frame.height());
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // A percentile beyond the axis: an arrow at the edge with its value.
    double arrowY = frame.top() + 14.0;
    for (const auto& [value, colour, what] :
         {std::tuple{predictedStats.p95, kPredicted, "prediction"},
          std::tuple{roundTripStats.p95, kRoundTrip, "round trip"}}) {
        if (value <= upper) {
            continue;
        }
        const double edge = frame.left() + frame.width();
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_move_to(cr, edge + 2.0, arrowY - 6.0);
        cairo_line_to(cr, edge + 12.0, arrowY);
        cairo_line_to(cr, edge + 2.0, arrowY + 6.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        drawText(cr, edge - 4.0, arrowY + 4.0, percentileLabel(what, value) + " \u2192", 11.0,
                 Align::Right);
        arrowY += 18.0;
    }
    frame.drawAxes(cr);
    constexpr Colour kWhite{1.0, 1.0, 1.0};
    drawLegend(
        cr, 80.0, canvas.height() - 36.0,
        {{"profile prediction (A2B1) vs measured", kPredicted, Mark::Box, kFrame},
         {percentileLabel("prediction", predictedStats.p95), kPredicted, Mark::Dashed, kWhite}});
    drawLegend(
        cr, 80.0, canvas.height() - 12.0,
        {{"round trip (B2A1 → A2B1) vs measured", kRoundTrip, Mark::Box, kFrame},
         {percentileLabel("round trip", roundTripStats.p95), kRoundTrip, Mark::Dashed, kWhite}});
    return canvas.finish(svg);
}

}  // namespace profilereport

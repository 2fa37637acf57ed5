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
    const double barWidth = (frame.px(kBinWidth) - frame.px(0.0)) * 0.4;
    for (int i = 0; i < bins; ++i) {
        const double x = frame.px(i * kBinWidth) + (frame.px(kBinWidth) - frame.px(0.0)) * 0.1;
        for (const auto& [counts, colour, offset] :
             {std::tuple{&a, kPredicted, 0.0}, std::tuple{&b, kRoundTrip, barWidth}}) {
            const double h = frame.py(0.0) - frame.py((*counts)[i]);
            cairo_rectangle(cr, x + offset, frame.py(0.0) - h, barWidth, h);
            cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
            cairo_fill(cr);
        }
    }
    frame.clip(cr);
    for (const auto& [value, colour] :
         {std::pair{predictedStats.p95, kPredicted}, std::pair{roundTripStats.p95, kRoundTrip}}) {
        setStroke(cr, colour, 1.8, Mark::Dashed);
        cairo_move_to(cr, frame.px(std::min(value, upper)), frame.top());
        cairo_line_to(cr, frame.px(std::min(value, upper)), frame.top() + frame.height());
        cairo_stroke(cr);
    }
    cairo_restore(cr);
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

// The figure of nine a*b* gamut slices at L* 10 to 90.
#include "gamut_slices_figure.h"

#include "ab_panel.h"
#include "svg_canvas.h"

namespace profilereport {

namespace {

constexpr double kPanel = 250.0;
constexpr double kMarginLeft = 62.0;
constexpr double kMarginTop = 30.0;
constexpr double kGapX = 78.0;
constexpr double kGapY = 80.0;
constexpr int kPlanePixels = 96;

std::vector<double> row(const GamutBoundary& boundary, double lightness) {
    const int l = GamutBoundary::lightnessIndex(lightness);
    std::vector<double> chroma(GamutBoundary::kHues);
    for (int h = 0; h < GamutBoundary::kHues; ++h) {
        chroma[h] = boundary.chromaAt(l, h);
    }
    return chroma;
}

}  // namespace

bool drawGamutSlices(const GamutBoundary& profile, const GamutBoundary* reference,
                     const SrgbPreview& preview, std::string& svg) {
    const std::vector<double> top = profile.topOutline();
    const std::vector<double> referenceTop =
        reference != nullptr ? reference->topOutline() : std::vector<double>{};
    const double range = abRange({&top, &referenceTop});

    const double width = kMarginLeft + 3.0 * kPanel + 2.0 * kGapX + 20.0;
    const double height = kMarginTop + 3.0 * kPanel + 3.0 * kGapY + 24.0;
    SvgCanvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < 9; ++i) {
        const double lightness = 10.0 * (i + 1);
        const double left = kMarginLeft + (i % 3) * (kPanel + kGapX);
        const double topEdge = kMarginTop + (i / 3) * (kPanel + kGapY);
        const PlotFrame frame(left, topEdge, kPanel, kPanel, abAxis(range, "a*"),
                              abAxis(range, "b*"));
        const SurfaceHandle plane = makeHuePlane(preview, kPlanePixels, range,
                                                 [lightness](double, double) { return lightness; });
        const std::vector<double> chroma = row(profile, lightness);
        const std::vector<double> referenceChroma =
            reference != nullptr ? row(*reference, lightness) : std::vector<double>{};
        drawAbPanel(cr, frame, plane.get(),
                    {&chroma, reference != nullptr ? &referenceChroma : nullptr},
                    "L* = " + std::to_string(static_cast<int>(lightness)));
    }
    drawAbLegend(cr, kMarginLeft, height - 14.0, reference != nullptr);
    return canvas.finish(svg);
}

}  // namespace profilereport

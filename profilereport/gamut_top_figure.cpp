// The figure of the whole gamut seen from above.
#include "gamut_top_figure.h"

#include <cmath>
#include <numbers>

#include "ab_panel.h"
#include "svg_canvas.h"

namespace profilereport {

namespace {

constexpr double kPanel = 520.0;
constexpr double kMarginLeft = 70.0;
constexpr double kMarginTop = 34.0;
constexpr int kPlanePixels = 160;

}  // namespace

bool drawGamutTopView(const GamutBoundary& profile, const GamutBoundary* reference,
                      const SrgbPreview& preview, std::string& svg) {
    const std::vector<double> top = profile.topOutline();
    const std::vector<double> referenceTop =
        reference != nullptr ? reference->topOutline() : std::vector<double>{};
    const std::vector<double> cusp = profile.cuspLightness();
    const double range = abRange({&top, &referenceTop});

    SvgCanvas canvas(kMarginLeft + kPanel + 30.0, kMarginTop + kPanel + 100.0);
    cairo_t* cr = canvas.cr();
    const PlotFrame frame(kMarginLeft, kMarginTop, kPanel, kPanel, abAxis(range, "a*"),
                          abAxis(range, "b*"));
    const SurfaceHandle plane =
        makeHuePlane(preview, kPlanePixels, range, [&cusp](double a, double b) {
            double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
            if (degrees < 0.0) {
                degrees += 360.0;
            }
            return cusp[static_cast<std::size_t>(degrees) % cusp.size()];
        });
    drawAbPanel(cr, frame, plane.get(), {&top, reference != nullptr ? &referenceTop : nullptr},
                "Gamut seen from above (largest chroma at any L*)");
    drawAbLegend(cr, kMarginLeft, canvas.height() - 14.0, reference != nullptr);
    return canvas.finish(svg);
}

}  // namespace profilereport

// Whether a chart belongs to the profile: its paper and solids against the profile's.
#include "chart_agreement.h"

#include <array>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// A paper Y above this is on the 0..100 scale.
constexpr double kPercentScale = 2.0;

// The device values of the full solid of `ink` in the profile's pixel format.
std::array<double, 4> solidDevice(const OutputProfile& profile, int ink) {
    std::array<double, 4> device{};
    if (profile.kind == PrinterKind::Rgb) {
        device = {1.0, 1.0, 1.0, 0.0};
        device[ink] = 0.0;
    } else {
        device[ink] = 100.0;
    }
    return device;
}

}  // namespace

const char* inkName(int ink) {
    static constexpr const char* kNames[] = {"cyan", "magenta", "yellow", "black"};
    return kNames[ink & 3];
}

cmsCIELab absolutePaperLab(const cmsCIEXYZ& paperXyz) {
    const double scale = paperXyz.Y > kPercentScale ? 0.01 : 1.0;
    const cmsCIEXYZ xyz{paperXyz.X * scale, paperXyz.Y * scale, paperXyz.Z * scale};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
}

bool checkChartAgreement(const OutputProfile& profile, const IccSummary& summary,
                         const Chart& chart, const RelativeColours& colours,
                         ChartAgreement& agreement, std::string& error) {
    agreement = ChartAgreement{};
    PaperComparison& paper = agreement.paper;
    paper.chartPaper = absolutePaperLab(colours.paperXyz);
    if (summary.hasWhitePoint) {
        paper.compared = true;
        paper.profileWhite = summary.whiteLab;
        paper.deltaE00 = cmsCIE2000DeltaE(&paper.profileWhite, &paper.chartPaper, 1.0, 1.0, 1.0);
    }

    const int inks = profile.kind == PrinterKind::Cmyk ? 4 : 3;
    const TransformHandle forward = makeDeviceToLab(profile, INTENT_RELATIVE_COLORIMETRIC);
    if (!forward) {
        error = "lcms2 cannot evaluate the A2B1 table of " + profile.path;
        return false;
    }
    std::array<cmsCIELab, 4> predicted{};
    for (int k = 0; k < inks; ++k) {
        const std::array<double, 4> device = solidDevice(profile, k);
        cmsDoTransform(forward.get(), device.data(), &predicted[k], 1);
    }
    for (int k = 0; k < inks; ++k) {
        SolidCheck check;
        check.ink = k;
        double sum[3] = {0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < chart.patches.size(); ++i) {
            if (solidInk(chart.patches[i], chart.space) == k) {
                ++check.patches;
                sum[0] += colours.lab[i].L;
                sum[1] += colours.lab[i].a;
                sum[2] += colours.lab[i].b;
            }
        }
        if (check.patches == 0) {
            continue;
        }
        check.measured = {sum[0] / check.patches, sum[1] / check.patches, sum[2] / check.patches};
        check.predicted = predicted[k];
        check.deltaE00 = cmsCIE2000DeltaE(&check.predicted, &check.measured, 1.0, 1.0, 1.0);
        if (check.deltaE00 > kGrossSolidDeltaE) {
            double closest = check.deltaE00 / 2.0;
            for (int j = 0; j < inks; ++j) {
                const double d = cmsCIE2000DeltaE(&predicted[j], &check.measured, 1.0, 1.0, 1.0);
                if (j != k && d < closest) {
                    closest = d;
                    check.measuresLike = j;
                }
            }
        }
        agreement.solids.push_back(check);
    }
    return true;
}

}  // namespace profilereport

// The measured colours made relative to the chart's paper.
#include "relative_lab.h"

namespace profilereport {

bool relativeColours(const Chart& chart, RelativeColours& colours, std::string& error) {
    colours = RelativeColours{};
    const double white = chart.space == DeviceSpace::Rgb ? 1.0 : 0.0;
    const int channels = deviceChannels(chart.space);
    double sum[3] = {0.0, 0.0, 0.0};
    for (const ChartPatch& patch : chart.patches) {
        bool paper = true;
        for (int k = 0; k < channels; ++k) {
            paper = paper && patch.device[k] == white;
        }
        if (paper) {
            ++colours.paperPatches;
            for (int k = 0; k < 3; ++k) {
                sum[k] += patch.xyz[k];
            }
        }
    }
    if (colours.paperPatches == 0) {
        error = chart.space == DeviceSpace::Rgb
                    ? "the chart has no paper patch (RGB 255, 255, 255) to scale the colours by"
                    : "the chart has no paper patch (CMYK 0, 0, 0, 0) to scale the colours by";
        return false;
    }
    const double n = colours.paperPatches;
    colours.paperXyz = {sum[0] / n, sum[1] / n, sum[2] / n};
    if (!(colours.paperXyz.X > 0.0 && colours.paperXyz.Y > 0.0 && colours.paperXyz.Z > 0.0)) {
        error = "the chart's paper patch has no positive X, Y and Z";
        return false;
    }
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    colours.lab.reserve(chart.patches.size());
    for (const ChartPatch& patch : chart.patches) {
        const cmsCIEXYZ relative{patch.xyz[0] / colours.paperXyz.X * d50->X,
                                 patch.xyz[1] / colours.paperXyz.Y * d50->Y,
                                 patch.xyz[2] / colours.paperXyz.Z * d50->Z};
        cmsCIELab lab;
        cmsXYZ2Lab(d50, &lab, &relative);
        colours.lab.push_back(lab);
    }
    return true;
}

}  // namespace profilereport

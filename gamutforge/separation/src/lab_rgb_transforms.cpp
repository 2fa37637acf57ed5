// LabRgbTransforms: lcms2 transforms between CIELAB and an RGB space, both ways.
#include "lab_rgb_transforms.h"

#include <algorithm>
#include <utility>

namespace gamutforge {

bool LabRgbTransforms::openWorkingSpace() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.19921875);
    if (gamma == nullptr) {
        labToRgb_.reset();
        rgbToLab_.reset();
        return false;
    }
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const cmsCIEXYZ whiteXyz = {0.9642, 1.0, 0.8249};
    cmsCIExyY white;
    cmsXYZ2xyY(&white, &whiteXyz);
    const cmsCIExyYTRIPLE primaries = {
        {0.7347, 0.2653, 1.0},
        {0.1152, 0.8264, 1.0},
        {0.1566, 0.0177, 1.0},
    };
    ProfileHandle rgb(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return open(std::move(rgb));
}

bool LabRgbTransforms::openSrgb() {
    return open(ProfileHandle(cmsCreate_sRGBProfile()));
}

bool LabRgbTransforms::open(ProfileHandle rgb) {
    labToRgb_.reset();
    rgbToLab_.reset();
    ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    if (rgb == nullptr || lab == nullptr) {
        return false;
    }
    constexpr cmsUInt32Number kFlags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    labToRgb_.reset(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, rgb.get(), TYPE_RGB_DBL,
                                       INTENT_PERCEPTUAL, kFlags));
    rgbToLab_.reset(cmsCreateTransform(rgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                       INTENT_PERCEPTUAL, kFlags));
    if (!ready()) {
        labToRgb_.reset();
        rgbToLab_.reset();
        return false;
    }
    return true;
}

void LabRgbTransforms::labToRgb(const double* lab, double* rgb, uint32_t count) const {
    cmsDoTransform(labToRgb_.get(), lab, rgb, count);
    // Floating-point transforms are unbounded: colours beyond the RGB gamut
    // come out below 0 or above 1 and would return unchanged.
    for (uint32_t i = 0; i < 3 * count; ++i) {
        rgb[i] = std::clamp(rgb[i], 0.0, 1.0);
    }
}

void LabRgbTransforms::rgbToLab(const double* rgb, double* lab, uint32_t count) const {
    cmsDoTransform(rgbToLab_.get(), rgb, lab, count);
}

}  // namespace gamutforge

// LabRgbTransforms: lcms2 transforms between CIELAB and an RGB space, both ways.
#pragma once

#include <cstdint>

#include "base/lcms_handles.h"

namespace gamutforge {

// A pair of lcms2 transforms between CIELAB (D50) and an RGB space, in both
// directions, perceptual intent, evaluating the profiles' own pipelines for
// every pixel. RGB results are clamped into 0 ... 1, so a Lab colour sent to
// RGB and back comes out clipped to the RGB space's gamut. Pixels are three
// doubles: L*, a*, b* or R, G, B.
class LabRgbTransforms {
  public:
    // The wide-gamut working space of the gamut mapping: gamma 2.19921875,
    // D50 white, primaries (0.7347, 0.2653), (0.1152, 0.8264), (0.1566, 0.0177).
    bool openWorkingSpace();
    // The built-in sRGB profile of lcms2.
    bool openSrgb();

    bool ready() const { return labToRgb_ != nullptr && rgbToLab_ != nullptr; }
    void labToRgb(const double* lab, double* rgb, uint32_t count) const;
    void rgbToLab(const double* rgb, double* lab, uint32_t count) const;

  private:
    // Takes ownership of `rgb`; false when it or any transform is missing.
    bool open(ProfileHandle rgb);

    TransformHandle labToRgb_;
    TransformHandle rgbToLab_;
};

}  // namespace gamutforge

// Showing relative CIELAB colours on a screen through sRGB.
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/lcms_handles.h"

using gamutforge::ProfileHandle, gamutforge::TransformHandle;

namespace profilereport {

using Rgb8 = std::array<uint8_t, 3>;

// Shows relative CIELAB colours on a screen: Lab to sRGB, relative
// colorimetric (the paper becomes screen white), out-of-gamut colours clipped.
class SrgbPreview {
  public:
    explicit SrgbPreview(cmsContext context);
    bool valid() const { return transform_ != nullptr; }
    Rgb8 convert(const cmsCIELab& lab) const;
    // Three bytes per colour.
    void convert(const std::vector<cmsCIELab>& lab, std::vector<uint8_t>& rgb) const;

  private:
    TransformHandle transform_;
};

// "#rrggbb"
std::array<char, 8> cssColour(const Rgb8& rgb);

}  // namespace profilereport

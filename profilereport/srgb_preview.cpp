// Showing relative CIELAB colours on a screen through sRGB.
#include "srgb_preview.h"

#include <cstdio>

namespace profilereport {

SrgbPreview::SrgbPreview(cmsContext context) {
    const ProfileHandle lab(cmsCreateLab4ProfileTHR(context, nullptr));
    const ProfileHandle srgb(cmsCreate_sRGBProfileTHR(context));
    if (lab && srgb) {
        transform_.reset(cmsCreateTransformTHR(context, lab.get(), TYPE_Lab_DBL, srgb.get(),
                                               TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                               cmsFLAGS_NOCACHE));
    }
}

Rgb8 SrgbPreview::convert(const cmsCIELab& lab) const {
    Rgb8 rgb{};
    cmsDoTransform(transform_.get(), &lab, rgb.data(), 1);
    return rgb;
}

void SrgbPreview::convert(const std::vector<cmsCIELab>& lab, std::vector<uint8_t>& rgb) const {
    rgb.resize(lab.size() * 3);
    cmsDoTransform(transform_.get(), lab.data(), rgb.data(),
                   static_cast<cmsUInt32Number>(lab.size()));
}

std::array<char, 8> cssColour(const Rgb8& rgb) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

}  // namespace profilereport

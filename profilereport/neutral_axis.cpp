// The inks a CMYK profile's B2A tables put down along the grey axis.
#include "neutral_axis.h"

#include "profile_transforms.h"

namespace profilereport {

namespace {

bool sweep(const OutputProfile& profile, cmsUInt32Number intent, std::vector<InkAmounts>& inks) {
    const TransformHandle toDevice = makeLabToDevice(profile, intent);
    if (!toDevice) {
        return false;
    }
    std::vector<cmsCIELab> greys(NeutralAxis::kSteps);
    for (int l = 0; l < NeutralAxis::kSteps; ++l) {
        greys[l] = {static_cast<double>(l), 0.0, 0.0};
    }
    inks.resize(NeutralAxis::kSteps);
    static_assert(sizeof(InkAmounts) == 4 * sizeof(double));
    cmsDoTransform(toDevice.get(), greys.data(), inks.data(), NeutralAxis::kSteps);
    return true;
}

}  // namespace

bool computeNeutralAxis(const OutputProfile& profile, NeutralAxis& axis, std::string& error) {
    if (!sweep(profile, INTENT_RELATIVE_COLORIMETRIC, axis.colorimetric) ||
        !sweep(profile, INTENT_PERCEPTUAL, axis.perceptual)) {
        error = "lcms2 cannot evaluate the B2A1 and B2A0 tables of " + profile.path;
        return false;
    }
    return true;
}

bool inkFor(const OutputProfile& profile, double lightness, double a, double b, InkAmounts& ink) {
    const TransformHandle toDevice = makeLabToDevice(profile, INTENT_RELATIVE_COLORIMETRIC);
    if (!toDevice) {
        return false;
    }
    const cmsCIELab lab{lightness, a, b};
    cmsDoTransform(toDevice.get(), &lab, ink.data(), 1);
    return true;
}

}  // namespace profilereport

// The inks a CMYK profile's B2A tables put down along the grey axis.
#include "neutral_axis.h"

#include <algorithm>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// lcms2 compensates the black point on its own when it prints perceptually
// through a version 4 profile. While this lives the profile is marked
// version 2, so that a transform built meanwhile takes B2A0 as it is; the
// tables themselves are read the same for either version.
class VersionTwoForAMoment {
  public:
    explicit VersionTwoForAMoment(cmsHPROFILE profile)
        : profile_(profile), version_(cmsGetEncodedICCversion(profile)) {
        cmsSetEncodedICCversion(profile_, 0x02400000);
    }
    ~VersionTwoForAMoment() { cmsSetEncodedICCversion(profile_, version_); }
    VersionTwoForAMoment(const VersionTwoForAMoment&) = delete;
    VersionTwoForAMoment& operator=(const VersionTwoForAMoment&) = delete;

  private:
    cmsHPROFILE profile_;
    cmsUInt32Number version_;
};

bool sweep(const OutputProfile& profile, cmsUInt32Number intent, std::vector<InkAmounts>& inks) {
    TransformHandle toDevice;
    {
        const VersionTwoForAMoment unmarked(profile.handle.get());
        toDevice = makeLabToDevice(profile, intent);
    }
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
    axis = NeutralAxis{};
    // lcms2 prints perceptual colours through B2A1 when B2A0 is missing.
    axis.perceptualFromB2A1 = !cmsIsTag(profile.handle.get(), cmsSigBToA0Tag);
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

std::vector<InkReversal> findInkReversals(const NeutralAxis& axis, int fromLightness) {
    std::vector<InkReversal> found;
    const std::pair<const std::vector<InkAmounts>*, const char*> tables[] = {
        {&axis.colorimetric, "B2A1"}, {&axis.perceptual, "B2A0"}};
    for (const auto& [inks, name] : tables) {
        if (inks == &axis.perceptual && axis.perceptualFromB2A1) {
            continue;
        }
        const int steps = static_cast<int>(inks->size());
        for (int k = 0; k < 4; ++k) {
            int l = std::max(0, fromLightness);
            while (l + 1 < steps) {
                if ((*inks)[l + 1][k] <= (*inks)[l][k]) {
                    ++l;
                    continue;
                }
                int end = l + 1;
                while (end + 1 < steps && (*inks)[end + 1][k] >= (*inks)[end][k]) {
                    ++end;
                }
                const double rise = (*inks)[end][k] - (*inks)[l][k];
                if (rise > kReversalPercent) {
                    found.push_back({name, k, l, end, (*inks)[l][k], (*inks)[end][k], (*inks)[l][3],
                                     (*inks)[end][3]});
                }
                l = end;
            }
        }
    }
    return found;
}

}  // namespace profilereport

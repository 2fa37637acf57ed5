// ProfileModel: the forward model of a printer sampled from one of its profiles.
#include "characterisation/profile_model.h"

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "characterisation/lab_sampling.h"

namespace gamutforge {

ProfileModel::ProfileModel(cmsHPROFILE profile, const ProfileParams& params) : params_(params) {
    valid_ = profile != nullptr && sample(profile);
}

bool ProfileModel::sample(cmsHPROFILE profile) {
    const auto* white =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
    if (white == nullptr) {
        return false;
    }
    white_ = *white;
    // Compared as a number: a header may name no colour space lcms2 knows.
    const auto space = static_cast<uint32_t>(cmsGetColorSpace(profile));
    if (space != cmsSigRgbData && space != cmsSigCmykData) {
        return false;
    }
    isRgb_ = space == cmsSigRgbData;

    const TransformHandle transform =
        labTransformOf(profile, isRgb_ ? TYPE_RGB_DBL : TYPE_CMYK_DBL);
    if (!transform) {
        return false;
    }

    const int32_t n = a2bGridSize(params_.a2bResolution, isRgb_);
    if (!labTable_.resize(n, n, n, isRgb_ ? 2 : n, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    built_ = true;
    if (!isRgb_) {
        sampleCmykToLab(transform.get(), labTable_);
        return true;
    }
    // RGB axes are inverted ink amounts; both black planes hold the same colour.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t l = 0; l < n; ++l) {
                const double rgb[3] = {1.0 - labTable_.nodeCoordinate(i, 0),
                                       1.0 - labTable_.nodeCoordinate(j, 1),
                                       1.0 - labTable_.nodeCoordinate(l, 2)};
                cmsCIELab out;
                cmsDoTransform(transform.get(), rgb, &out, 1);
                for (int32_t k = 0; k < 2; ++k) {
                    labTable_.set(i, j, l, k, 0, out.L);
                    labTable_.set(i, j, l, k, 1, out.a);
                    labTable_.set(i, j, l, k, 2, out.b);
                }
            }
        }
    }
    return true;
}

}  // namespace gamutforge

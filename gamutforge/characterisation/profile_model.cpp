#include "characterisation/profile_model.h"

#include "job/profile_params.h"
#include "profiles/lcms_handles.h"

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
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    if (space != cmsSigRgbData && space != cmsSigCmykData) {
        return false;
    }
    isRgb_ = space == cmsSigRgbData;

    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    if (!lab) {
        return false;
    }
    const TransformHandle transform(
        cmsCreateTransform(profile, isRgb_ ? TYPE_RGB_DBL : TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
    if (!transform) {
        return false;
    }

    const int32_t n = a2bGridSize(params_.a2bResolution, isRgb_);
    const int32_t nk = isRgb_ ? 2 : n;
    if (!labTable_.resize(n, n, n, nk, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    built_ = true;
    for (int32_t i = 0; i < n; ++i) {
        const double x = labTable_.nodeCoordinate(i, 0);
        for (int32_t j = 0; j < n; ++j) {
            const double y = labTable_.nodeCoordinate(j, 1);
            for (int32_t l = 0; l < n; ++l) {
                const double z = labTable_.nodeCoordinate(l, 2);
                if (isRgb_) {
                    const double rgb[3] = {1.0 - x, 1.0 - y, 1.0 - z};
                    cmsCIELab out;
                    cmsDoTransform(transform.get(), rgb, &out, 1);
                    for (int32_t k = 0; k < 2; ++k) {
                        labTable_.set(i, j, l, k, 0, out.L);
                        labTable_.set(i, j, l, k, 1, out.a);
                        labTable_.set(i, j, l, k, 2, out.b);
                    }
                    continue;
                }
                for (int32_t k = 0; k < nk; ++k) {
                    const double cmyk[4] = {100.0 * x, 100.0 * y, 100.0 * z,
                                            100.0 * labTable_.nodeCoordinate(k, 3)};
                    cmsCIELab out;
                    cmsDoTransform(transform.get(), cmyk, &out, 1);
                    labTable_.set(i, j, l, k, 0, out.L);
                    labTable_.set(i, j, l, k, 1, out.a);
                    labTable_.set(i, j, l, k, 2, out.b);
                }
            }
        }
    }
    return true;
}

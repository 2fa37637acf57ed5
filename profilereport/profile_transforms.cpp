// lcms2 transforms through a profile's own tables, exact and per pixel.
#include "profile_transforms.h"

namespace profilereport {

namespace {

constexpr cmsUInt32Number kExact = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;

ProfileHandle labProfile(const OutputProfile& profile) {
    return ProfileHandle(
        cmsCreateLab4ProfileTHR(cmsGetProfileContextID(profile.handle.get()), nullptr));
}

}  // namespace

cmsUInt32Number deviceFormat(const OutputProfile& profile) {
    return cmsGetColorSpace(profile.handle.get()) == cmsSigRgbData ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
}

TransformHandle makeDeviceToLab(const OutputProfile& profile, cmsUInt32Number intent) {
    const ProfileHandle lab = labProfile(profile);
    if (!lab) {
        return {};
    }
    return TransformHandle(cmsCreateTransformTHR(cmsGetProfileContextID(profile.handle.get()),
                                                 profile.handle.get(), deviceFormat(profile),
                                                 lab.get(), TYPE_Lab_DBL, intent, kExact));
}

TransformHandle makeLabToDevice(const OutputProfile& profile, cmsUInt32Number intent) {
    const ProfileHandle lab = labProfile(profile);
    if (!lab) {
        return {};
    }
    return TransformHandle(cmsCreateTransformTHR(cmsGetProfileContextID(profile.handle.get()),
                                                 lab.get(), TYPE_Lab_DBL, profile.handle.get(),
                                                 deviceFormat(profile), intent, kExact));
}

TransformHandle makeLabRoundTrip(const OutputProfile& profile) {
    const ProfileHandle lab = labProfile(profile);
    if (!lab) {
        return {};
    }
    cmsHPROFILE chain[4] = {lab.get(), profile.handle.get(), profile.handle.get(), lab.get()};
    return TransformHandle(cmsCreateMultiprofileTransformTHR(
        cmsGetProfileContextID(profile.handle.get()), chain, 4, TYPE_Lab_DBL, TYPE_Lab_DBL,
        INTENT_RELATIVE_COLORIMETRIC, kExact));
}

}  // namespace profilereport

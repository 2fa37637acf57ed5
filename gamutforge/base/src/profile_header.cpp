// The one header set-up of every profile the program writes: version, class, spaces, names.
#include "base/profile_header.h"

#include "base/profile_tags.h"

namespace gamutforge {

ProfileHandle startProfile(cmsContext id, const ProfileHeader& header,
                           const std::string& description) {
    ProfileHandle profile(cmsCreateProfilePlaceholder(id));
    if (!profile) {
        return nullptr;
    }
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), header.deviceClass);
    cmsSetColorSpace(profile.get(), header.colourSpace);
    cmsSetPCS(profile.get(), header.pcs);
    cmsSetHeaderRenderingIntent(profile.get(), header.intent);
    if (!writeNameTags(profile.get(), description)) {
        return nullptr;
    }
    return profile;
}

ProfileHandle startOutputProfile(cmsContext id, cmsColorSpaceSignature colourSpace,
                                 cmsUInt32Number intent, const std::string& description) {
    ProfileHandle profile =
        startProfile(id, {cmsSigOutputClass, colourSpace, cmsSigLabData, intent}, description);
    static const cmsFloat64Number kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (!profile || !cmsWriteTag(profile.get(), cmsSigChromaticAdaptationTag, kIdentity)) {
        return nullptr;
    }
    return profile;
}

}  // namespace gamutforge

// The one header set-up of every profile the program writes: version, class, spaces, names.
#pragma once

#include <lcms2.h>

#include <string>

#include "base/lcms_handles.h"

namespace gamutforge {

struct ProfileHeader {
    cmsProfileClassSignature deviceClass;
    cmsColorSpaceSignature colourSpace;
    cmsColorSpaceSignature pcs;
    cmsUInt32Number intent;
};

// A new version 4.3 profile with the header's fields and its name tags
// ('desc' = `description`, 'cprt'); null when lcms2 refuses any of it.
ProfileHandle startProfile(cmsContext id, const ProfileHeader& header,
                           const std::string& description);

// An output profile ('prtr', PCS 'Lab ') with the given colour space and
// header intent, its name tags and an identity 'chad'.
ProfileHandle startOutputProfile(cmsContext id, cmsColorSpaceSignature colourSpace,
                                 cmsUInt32Number intent, const std::string& description);

}  // namespace gamutforge

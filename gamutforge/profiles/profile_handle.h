#pragma once

#include <lcms2.h>

#include <memory>

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};

// An open lcms2 profile, closed when the handle goes.
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// Saving a finished profile: complete under its final name, or not written at all.
#pragma once

#include <lcms2.h>

#include <string>

namespace gamutforge {

// Writes the profile into a new file that replaces `path` through
// files::writeFileAtomically, so a failed save never leaves a truncated
// profile where the caller looks, and an older file of that name survives it.
bool saveProfile(cmsHPROFILE profile, const std::string& path);

}  // namespace gamutforge

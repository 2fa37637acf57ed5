// Saving a finished profile: complete under its final name, or not written at all.
#pragma once

#include <lcms2.h>

#include <string>

#include "files/atomic_file.h"

namespace gamutforge {

// Writes the profile into a new file that replaces `path` through
// files::writeFileAtomically, so a failed save never leaves a truncated
// profile where the caller looks, and an older file of that name survives it.
// The result names why a save failed (a full disk, a read-only or missing
// folder); a null profile fails with no cause.
files::WriteResult saveProfile(cmsHPROFILE profile, const std::string& path);

}  // namespace gamutforge

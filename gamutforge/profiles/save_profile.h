#pragma once

#include <lcms2.h>

#include <string>

// Writes the profile under a temporary name in the same folder and renames
// it into place, so a failed save never leaves a truncated profile where the
// caller looks (and an older file of that name survives a failure).
bool saveProfile(cmsHPROFILE profile, const std::string& path);

// The public tags every generated profile names itself with, and copying a tag between profiles.
#pragma once

#include <lcms2.h>

#include <string>

namespace gamutforge {

// 'desc' = the description text, then 'cprt' = the rights notice, both as
// en/US texts; true only when both were written.
bool writeNameTags(cmsHPROFILE profile, const std::string& description);
// A one-entry 'pseq' naming "GFRG" as maker and `model` as model.
bool writeSequenceTag(cmsHPROFILE profile, const std::string& model);
// The file name after the last '/', or the whole path when it has none.
std::string profileDescription(const std::string& path);

// Copies a tag lcms2 knows how to read from `source` to `target`; false when
// the source has no such tag.
bool copyTag(cmsHPROFILE target, cmsHPROFILE source, cmsTagSignature tag);

}  // namespace gamutforge

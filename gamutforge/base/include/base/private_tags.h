// The private-tag codec: the parameter texts ('opz0', 'opz1') and the device kind ('xspc').
#pragma once

#include <lcms2.h>

#include <string>

namespace gamutforge {

struct ProfileParams;
struct SeparationParams;

// The private tags every generated profile carries: four bytes "data", then text.
constexpr cmsTagSignature kProfileParamsTag = static_cast<cmsTagSignature>(0x6F707A30);  // 'opz0'
constexpr cmsTagSignature kSeparationParamsTag =
    static_cast<cmsTagSignature>(0x6F707A31);                                         // 'opz1'
constexpr cmsTagSignature kDeviceKindTag = static_cast<cmsTagSignature>(0x78737063);  // 'xspc'

bool writeTextTag(cmsHPROFILE profile, cmsTagSignature tag, const std::string& text);
// The text after the "data" prefix; false when the tag is missing or empty.
bool readTextTag(cmsHPROFILE profile, cmsTagSignature tag, std::string& text);

// True once the tag was read, whatever the parser accepted from it.
bool readProfileParamsTag(cmsHPROFILE profile, ProfileParams& params);
bool readSeparationParamsTag(cmsHPROFILE profile, SeparationParams& params);
// 0 RGB printer, 1 CMYK printer, -1 anything else.
int readDeviceKindTag(cmsHPROFILE profile);
bool writeDeviceKindTag(cmsHPROFILE profile, bool isRgb);

}  // namespace gamutforge

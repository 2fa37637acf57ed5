// The private-tag codec: the parameter texts ('opz0', 'opz1') and the device kind ('xspc').
#include "base/private_tags.h"

#include <cstring>

#include "base/profile_params.h"
#include "base/separation_params.h"

namespace gamutforge {

namespace {

constexpr char kPrefix[] = "data";
constexpr std::size_t kPrefixLength = 4;

bool readRawTag(cmsHPROFILE profile, cmsTagSignature tag, std::string& bytes) {
    bytes.clear();
    if (!cmsIsTag(profile, tag)) {
        return false;
    }
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    if (size == 0) {
        return false;
    }
    bytes.resize(size);
    if (cmsReadRawTag(profile, tag, bytes.data(), size) != size) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

bool writeTextTag(cmsHPROFILE profile, cmsTagSignature tag, const std::string& text) {
    const std::string bytes = kPrefix + text;
    return cmsWriteRawTag(profile, tag, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

bool readTextTag(cmsHPROFILE profile, cmsTagSignature tag, std::string& text) {
    if (!readRawTag(profile, tag, text)) {
        return false;
    }
    // Whatever the first four bytes are, the text follows them.
    text.erase(0, std::min(text.size(), kPrefixLength));
    return true;
}

bool readProfileParamsTag(cmsHPROFILE profile, ProfileParams& params) {
    std::string text;
    if (!readTextTag(profile, kProfileParamsTag, text)) {
        return false;
    }
    params.parseProfileParams(text.data(), text.size());
    return true;
}

bool readSeparationParamsTag(cmsHPROFILE profile, SeparationParams& params) {
    std::string text;
    if (!readTextTag(profile, kSeparationParamsTag, text)) {
        return false;
    }
    params.parseSeparationParams(text.data(), text.size());
    return true;
}

int readDeviceKindTag(cmsHPROFILE profile) {
    std::string bytes;
    if (!readRawTag(profile, kDeviceKindTag, bytes)) {
        return -1;
    }
    if (bytes.compare(0, 8, "dataRGB_") == 0) {
        return 0;
    }
    if (bytes.compare(0, 8, "dataCMYK") == 0) {
        return 1;
    }
    return -1;
}

bool writeDeviceKindTag(cmsHPROFILE profile, bool isRgb) {
    return writeTextTag(profile, kDeviceKindTag, isRgb ? "RGB_" : "CMYK");
}

}  // namespace gamutforge

// ProfileParams: the profile-making choices of a job, and their text form.
#include "base/profile_params.h"

#include <cstring>

#include "base/input_file.h"
#include "base/key_value.h"
#include "base/line_store.h"

namespace gamutforge {

namespace {

struct RangedKey {
    const char* key;
    int32_t ProfileParams::*field;
    int32_t low;
    int32_t high;
};

// Keys after the two resolutions, in the order they are read and written.
constexpr RangedKey kRangedKeys[] = {
    {"INTERPOLATION=", &ProfileParams::interpolation, 0, 2},
    {"SMOOTHING=", &ProfileParams::smoothing, 0, 10},
    {"MEAS_SMOOTHING=", &ProfileParams::measSmoothing, 0, 10},
    {"CONTRAST=", &ProfileParams::contrast, 0, 1},
    {"OPEN_SHADOWS=", &ProfileParams::openShadows, 0, 100},
    {"WEIGHT_LIGHT=", &ProfileParams::weightLight, 0, 100},
    {"WEIGHT_MID=", &ProfileParams::weightMid, 0, 100},
    {"WEIGHT_SHADOW=", &ProfileParams::weightShadow, 0, 100},
    {"DYNAMIC_WHITE=", &ProfileParams::dynamicWhite, 0, 100},
    {"PRESERVE_GREY=", &ProfileParams::preserveGrey, 0, 1},
    {"CHROMATOL=", &ProfileParams::chromaTol, 0, 100},
    {"INKLIMIT=", &ProfileParams::inkLimit, 0, 400},
};

// Added after the sixteen lines every reader knows; readers that do not know
// it skip the line, as they skip any unknown key.
constexpr RangedKey kKeepKLevels = {"KEEP_K_LEVELS=", &ProfileParams::keepKLevels, 0, 1};
// Added after KEEP_K_LEVELS on the same terms.
constexpr RangedKey kFitAllPatches = {"FIT_ALL_PATCHES=", &ProfileParams::fitAllPatches, 0, 1};

void readRangedKey(const LineStore& lines, const RangedKey& k, ProfileParams& params) {
    int32_t value = 0;
    if (findKeyValue(lines, k.key, value) && value >= k.low && value <= k.high) {
        params.*k.field = value;
    }
}

}  // namespace

void ProfileParams::parseProfileParams(const char* text) {
    parseProfileParams(text, text == nullptr ? 0 : std::strlen(text));
}

void ProfileParams::parseProfileParams(const char* text, std::size_t length) {
    const LineStore lines(text, length, SplitMode::Lines);
    int32_t value = 0;
    if (!findKeyValue(lines, "VERSION=", value) || value != 400) {
        return;
    }
    if (findKeyValue(lines, "MODE=", value) && value >= 0 && value <= 3) {
        mode = value;
    }
    a2bResolution = findKeyValue(lines, "A2B_RESOLUTION=", value) ? value : -1;
    b2aResolution = findKeyValue(lines, "B2A_RESOLUTION=", value) ? value : -1;
    for (const RangedKey& k : kRangedKeys) {
        readRangedKey(lines, k, *this);
    }
    readRangedKey(lines, kKeepKLevels, *this);
    readRangedKey(lines, kFitAllPatches, *this);
}

std::string ProfileParams::formatProfileParams() const {
    std::string text;
    appendKeyLine(text, "VERSION=", version);
    appendKeyLine(text, "MODE=", mode);
    appendKeyLine(text, "A2B_RESOLUTION=", a2bResolution);
    appendKeyLine(text, "B2A_RESOLUTION=", b2aResolution);
    for (const RangedKey& k : kRangedKeys) {
        appendKeyLine(text, k.key, this->*k.field);
    }
    if (keepKLevels == 1) {
        appendKeyLine(text, kKeepKLevels.key, keepKLevels);
    }
    if (fitAllPatches == 1) {
        appendKeyLine(text, kFitAllPatches.key, fitAllPatches);
    }
    return text;
}

bool ProfileParams::readProfileParamFile(const std::string& path, std::string* ignoredBecause) {
    std::string bytes;
    if (!readParameterFile(path, bytes, ignoredBecause)) {
        return false;
    }
    parseProfileParams(bytes.data(), bytes.size());
    return true;
}

int32_t a2bGridSize(int32_t value, bool isRgb) {
    static constexpr int32_t kRgbSizes[] = {17, 25, 33, 51, 65};
    static constexpr int32_t kCmykSizes[] = {11, 15, 17, 25, 33};
    if (value >= 0 && value <= 4) {
        return isRgb ? kRgbSizes[value] : kCmykSizes[value];
    }
    if (value < 0) {
        return 5;
    }
    return value > 100 ? 100 : value;
}

int32_t b2aGridSize(int32_t value) {
    static constexpr int32_t kSizes[] = {17, 25, 33, 51, 65};
    int32_t size = 0;
    if (value >= 0 && value <= 4) {
        size = kSizes[value];
    } else if (value < 0) {
        size = 5;
    } else {
        size = value > 99 ? 99 : value;
    }
    return size % 2 == 0 ? size + 1 : size;
}

}  // namespace gamutforge

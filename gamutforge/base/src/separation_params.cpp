// SeparationParams: the settings of the separation into C, M, Y, K, and their text form.
#include "base/separation_params.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/input_file.h"
#include "base/key_value.h"
#include "base/line_store.h"

namespace gamutforge {

namespace {

struct ScaledKey {
    const char* key;
    double SeparationParams::*field;
    int32_t low;
    int32_t high;
    double scale;  // text units per stored unit
};

constexpr ScaledKey kScaledKeys[] = {
    {"INKLIMIT=", &SeparationParams::inkLimit, 100, 400, 100.0},
    {"KGCR=", &SeparationParams::gcr, 0, 1000, 1000.0},
    {"KOPTIMIZE=", &SeparationParams::kOptimize, 0, 1000, 1000.0},
    {"LENK=", &SeparationParams::kLength, 0, 1000, 1000.0},
    {"MAXK=", &SeparationParams::maxK, 0, 1000, 1000.0},
    {"CHROMATOL=", &SeparationParams::chromaTolerance, 0, 1000, 1000.0},
};

struct PlainKey {
    const char* key;
    int SeparationParams::*field;
    int32_t low;
    int32_t high;
};

constexpr PlainKey kPlainKeys[] = {
    {"INTERPOLATION=", &SeparationParams::interpolation, 0, 2},
    {"SMOOTHING=", &SeparationParams::smoothing, 0, 10},
};

}  // namespace

void SeparationParams::setPrinterDefaults(bool isRgb) {
    if (isRgb) {
        inkLimit = 3.0;
        gcr = kOptimize = kLength = maxK = 0.0;
        smoothing = 0;
        return;
    }
    inkLimit = gcr = kOptimize = kLength = maxK = chromaTolerance = -1.0;
    smoothing = interpolation = -1;
    version = 400;
}

bool SeparationParams::isComplete() const {
    return inkLimit >= 0 && gcr >= 0 && kOptimize >= 0 && kLength >= 0 && maxK >= 0;
}

double SeparationParams::neutralTolerance() const {
    return chromaTolerance < 0 ? 0.5 : chromaTolerance * 10.0;
}

void SeparationParams::copyParamsFrom(const SeparationParams& other) {
    const int keep = version;
    *this = other;
    version = keep;
}

void SeparationParams::parseSeparationParams(const char* text) {
    parseSeparationParams(text, text == nullptr ? 0 : std::strlen(text));
}

void SeparationParams::parseSeparationParams(const char* text, std::size_t length) {
    const LineStore lines(text, length, SplitMode::Lines);
    int32_t value = 0;
    if (!findKeyValue(lines, "VERSION=", value) || value != 400) {
        return;
    }
    for (const ScaledKey& k : kScaledKeys) {
        if (findKeyValue(lines, k.key, value) && value >= k.low && value <= k.high) {
            this->*k.field = value / k.scale;
        }
    }
    for (const PlainKey& k : kPlainKeys) {
        if (findKeyValue(lines, k.key, value) && value >= k.low && value <= k.high) {
            this->*k.field = value;
        }
    }
}

std::string SeparationParams::formatSeparationParams() const {
    std::string text;
    appendKeyLine(text, "VERSION=", version);
    for (const ScaledKey& k : kScaledKeys) {
        appendKeyLine(text, k.key, std::lround(this->*k.field * k.scale));
    }
    appendKeyLine(text, "INTERPOLATION=", interpolation);
    appendKeyLine(text, "SMOOTHING=", smoothing);
    return text;
}

bool SeparationParams::readSeparationParamFile(const std::string& path, std::string* ignoredBecause) {
    std::string bytes;
    if (!readParameterFile(path, bytes, ignoredBecause)) {
        return false;
    }
    parseSeparationParams(bytes.data(), bytes.size());
    return true;
}

}  // namespace gamutforge

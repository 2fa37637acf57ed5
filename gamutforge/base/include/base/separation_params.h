// SeparationParams: the settings of the separation into C, M, Y, K, and their text form.
#pragma once

#include <cstddef>
#include <string>

namespace gamutforge {

// Settings that steer the separation of RGB-like colour into C, M, Y, K.
// Every field but `version` is either set or unset (-1).
struct SeparationParams {
    double inkLimit = -1.0;         // 1.0 = 100 % coverage
    double gcr = -1.0;              // 0..1
    double kOptimize = -1.0;        // 0..1
    double kLength = -1.0;          // 0..1
    double maxK = -1.0;             // 0..1
    double chromaTolerance = -1.0;  // as stored; see neutralTolerance()
    int smoothing = -1;             // 0..10
    int interpolation = -1;         // 0 tetrahedral, 1 Catmull-Rom, 2 cubic B-spline
    int version = 400;

    void setPrinterDefaults(bool isRgb);
    // True when ink limit and the four black settings are all set.
    bool isComplete() const;
    // Neutral chroma tolerance in CIELAB chroma units.
    double neutralTolerance() const;
    // Copies every field except `version`.
    void copyParamsFrom(const SeparationParams& other);

    // Reads a parameter text ending at its first NUL byte or after `length`
    // bytes; a text without "VERSION=400" changes nothing.
    void parseSeparationParams(const char* text);
    void parseSeparationParams(const char* text, std::size_t length);
    std::string formatSeparationParams() const;
    // False (record unchanged) when the file cannot be read or is under 2 bytes;
    // `ignoredBecause` as for ProfileParams::readProfileParamFile.
    bool readSeparationParamFile(const std::string& path, std::string* ignoredBecause = nullptr);
};

}  // namespace gamutforge

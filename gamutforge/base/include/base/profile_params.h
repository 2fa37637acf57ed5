// ProfileParams: the profile-making choices of a job, and their text form.
#pragma once

#include <cstdint>
#include <string>

namespace gamutforge {

// The profile-making choices of one job, shared by the parameter file and the
// parameter tag of every generated profile.
struct ProfileParams {
    int32_t version = 400;
    int32_t mode = 1;
    int32_t a2bResolution = 17;
    int32_t b2aResolution = 33;
    int32_t interpolation = 0;
    int32_t smoothing = 3;
    int32_t measSmoothing = 0;
    int32_t contrast = 1;
    int32_t openShadows = 0;
    int32_t weightLight = 15;
    int32_t weightMid = 0;
    int32_t weightShadow = 45;
    int32_t dynamicWhite = 0;
    int32_t preserveGrey = 0;
    int32_t chromaTol = -1;
    int32_t inkLimit = -1;
    // 1: the measured model keeps every black level whose lattice it finds,
    // even one larger than the level before. Written only when 1, so that
    // records without it keep their sixteen-line text.
    int32_t keepKLevels = 0;
    // 1: the measured model adds to its lattice model a smooth correction
    // fitted to every measured patch, and keeps every complete black level.
    // Written only when 1, as keepKLevels.
    int32_t fitAllPatches = 0;

    // Updates the record from a parameter text ending at its first NUL byte or
    // after `length` bytes; a text without "VERSION=400" changes nothing.
    void parseProfileParams(const char* text);
    void parseProfileParams(const char* text, std::size_t length);
    // The whole record as parameter text, one "KEY=value" line per field.
    std::string formatProfileParams() const;
    // True when the file opened and holds at least 2 bytes, usable or not.
    // A file that is there but is no regular file, too large or unreadable
    // puts the reason in `ignoredBecause`; a missing one does not.
    bool readProfileParamFile(const std::string& path, std::string* ignoredBecause = nullptr);
};

// Nodes per axis of the device-to-PCS tables and the model grids.
int32_t a2bGridSize(int32_t value, bool isRgb);
// Nodes per axis of the PCS-to-device tables; always odd.
int32_t b2aGridSize(int32_t value);

}  // namespace gamutforge

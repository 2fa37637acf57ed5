#pragma once

#include <cstdint>
#include <string>

#include "characterisation/colour_arithmetic.h"

class GamutModel;

// Size of the gamut file the workstation application reads.
inline constexpr int32_t kGamutFileSize = 72942;

// Writes the outlines of the model's 101 slices (L* = 0 ... 100) and the media
// white. Returns 0 on success, 501 when the file buffer cannot be had, 502
// when the file cannot be written; after a failure no file is left behind.
int32_t writeGamutFile(const GamutModel& model, const ColourTriple& whiteXyz,
                       const std::string& path);
// The message that goes with a result of writeGamutFile ("" for 0).
const char* gamutFileMessage(int32_t result);

// The gamut file (".002.gmt") the workstation application reads: the outlines of the gamut slices.
#pragma once

#include <cstdint>
#include <string>

#include "base/colour_arithmetic.h"
#include "files/atomic_file.h"

namespace gamutforge {

class GamutModel;

// Size of the gamut file the workstation application reads.
inline constexpr int32_t kGamutFileSize = 72942;

enum class GamutFileResult {
    Written,
    NoMemory,    // the file's buffer could not be had
    NotWritten,  // the file could not be written
};

// Writes the outlines of the model's 101 slices (L* = 0 ... 100) and the media
// white. The file replaces `path` only once it is complete: after a failure,
// or a process killed while writing, `path` holds what it held before.
// `write`, when given, receives why a NotWritten write failed.
GamutFileResult writeGamutFile(const GamutModel& model, const ColourTriple& whiteXyz,
                               const std::string& path, files::WriteResult* write = nullptr);

}  // namespace gamutforge

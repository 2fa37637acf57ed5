// gamutforge's inputs: their size limits, parameter files, and profiles only from regular files.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <string>

#include "base/lcms_handles.h"
#include "files/regular_file.h"

namespace gamutforge {

// The most gamutforge reads of each input (the README lists them). A job or
// parameter file is a few hundred bytes; a chart of 10,000 spectral patches
// is under 10 MiB; the largest profile gamutforge itself writes, at 65 A2B
// nodes per axis, is about 330 MiB.
inline constexpr std::size_t kJobFileLimit = std::size_t{1} << 20;
inline constexpr std::size_t kParamFileLimit = std::size_t{1} << 20;
inline constexpr std::size_t kChartLimit = std::size_t{64} << 20;
inline constexpr std::size_t kProfileLimit = std::size_t{1} << 30;

// A parameter file's bytes: false when it cannot be read or holds under 2
// bytes. A file that is there but is no regular file, too large or
// unreadable puts the reason in `ignoredBecause`; a missing one, the usual way
// of asking for the defaults, does not.
bool readParameterFile(const std::string& path, std::string& bytes, std::string* ignoredBecause);

// A profile read from a file, or why not: a sentence naming the path.
struct OpenedProfile {
    ProfileHandle profile;
    std::string why;

    explicit operator bool() const { return profile != nullptr; }
};

// Opens the profile at `path` from its bytes, read only when it is a regular
// file within kProfileLimit: lcms2's own file opener would wait for ever on a
// FIFO and read any size.
OpenedProfile openProfileFile(const std::string& path, cmsContext context = nullptr);

// The same for bytes already read from `path`.
OpenedProfile openProfileBytes(const std::string& bytes, const std::string& path,
                               cmsContext context = nullptr);

}  // namespace gamutforge

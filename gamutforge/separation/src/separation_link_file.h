// The separation file: an RGB-to-CMYK device link that carries the parameters it was made with.
#pragma once

#include <string>

#include "base/separation_params.h"
#include "files/atomic_file.h"
#include "tables/grid3d.h"

namespace gamutforge {

class ThreeToFourTransform;

// Writes the transform's table as a device link of 51 nodes per axis (2 for an
// RGB printer), with the output parameters ('opz1') and the kind of printer
// ('xspc'). Fails with no file written, and no cause, when the transform has
// no table.
files::WriteResult writeSeparationLink(const ThreeToFourTransform& transform,
                                       const std::string& path);

// What a separation link holds, sampled back onto the transform's hue,
// lightness and saturation nodes.
struct SeparationLink {
    Grid3D table;
    SeparationParams params;
    bool rgbPrinter = false;
};

// Reads a separation link; the parameters start from `start` with the
// printer's defaults and take the file's 'opz1' over them. False when the file
// is no complete separation link.
bool readSeparationLink(const std::string& path, const SeparationParams& start,
                        SeparationLink& link);

}  // namespace gamutforge

// The Lab grids of stages 2 and 123: sampled, through the separation, and the gamut and grey axis.
#pragma once

#include <lcms2.h>

#include <cstdint>

namespace gamutforge {

class GamutModel;
class GreyAxis;
class Grid3D;
class Grid4D;
class ThreeToFourTransform;
struct ProfileParams;
struct SeparationParams;

// The stage-1 profile's device-to-Lab direction sampled on n nodes per ink
// axis (two on the black axis of an RGB printer). False when lcms2 or the
// grid fails.
bool buildLabGrid(cmsHPROFILE stage1Profile, int32_t n, bool isRgb, Grid4D& grid);

// The printer's Lab over the separation's RGB-like input: every node goes
// through the separation and then through the printer table. CMYK printers
// get at least 41 nodes per axis.
bool buildSeparatedLabGrid(const ThreeToFourTransform& transform, Grid4D& printerTable, int32_t n,
                           bool isRgb, int32_t interpolation, Grid3D& grid);

// The gamut of the separated grid and the printer's grey axis through it.
bool buildGamutAndGreyAxis(const Grid3D& separatedLab, const ProfileParams& params,
                           const SeparationParams& separation, bool isRgb, GamutModel& gamut,
                           GreyAxis& greyAxis);

}  // namespace gamutforge

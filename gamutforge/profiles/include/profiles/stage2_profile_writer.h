// The stage-2 profile: the separated printer as an RGB profile, with the grey tag.
#pragma once

#include <lcms2.h>

#include "files/atomic_file.h"

namespace gamutforge {

class Grid3D;
class GreyAxis;
class ThreeToFourTransform;
struct BuilderJob;

// Writes the stage-2 profile (tmpPath + outputName + ".002.icm"): an RGB
// profile over the separation's input whose A2B tables carry
// `separatedLabGrid`, with a placeholder B2A, the parameter, device-kind and
// 'grey' tags, and the stage-1 profile's white point. A failure to build the
// profile fails with no cause; a failed save tells why.
files::WriteResult writeStage2Profile(const BuilderJob& job, const Grid3D& separatedLabGrid,
                                      const ThreeToFourTransform& transform,
                                      const GreyAxis& greyAxis, cmsHPROFILE stage1Profile);

}  // namespace gamutforge

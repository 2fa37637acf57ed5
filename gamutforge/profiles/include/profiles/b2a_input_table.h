// The B2A input table: the stage-2 profile sampled into the grid the inverse is built from.
#pragma once

#include <lcms2.h>

namespace gamutforge {

class Grid3D;
struct BuilderJob;

// Samples the stage-2 profile's colorimetric device-to-Lab table into `grid`
// over RGB-like device values 0..1 (the inverse table's input). The top node
// is forced to L 100, a 0, b 0. False when lcms2 or the grid refuses.
bool loadB2aInputTable(const BuilderJob& job, cmsHPROFILE stage2Profile, Grid3D& grid);

}  // namespace gamutforge

// Sampling a profile into Lab: the transform and the fill of a Grid4D.
#pragma once

#include <lcms2.h>

#include "base/lcms_handles.h"

namespace gamutforge {

class Grid4D;

// A relative colorimetric transform from `profile` (input format `format`)
// to D50 Lab doubles that evaluates the profile's own tables for every pixel
// (no cache, no optimisation); null when lcms2 refuses.
TransformHandle labTransformOf(cmsHPROFILE profile, cmsUInt32Number format);

// Fills every node of `grid`, whose four axes are ink amounts 0..1, with the
// Lab that a CMYK transform (ink percentages in) gives there.
void sampleCmykToLab(cmsHTRANSFORM toLab, Grid4D& grid);

}  // namespace gamutforge

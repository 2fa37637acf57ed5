// lcms2 transforms through a profile's own tables, exact and per pixel.
#pragma once

#include <lcms2.h>

#include "output_profile.h"

namespace profilereport {

// Transforms through a profile's own tables, evaluated for every pixel in
// double precision (no optimisation, no cache): the report judges the tables
// as they are, not an lcms2 resampling of them. Lab is CIELAB D50 relative
// to the paper. Each returns an empty handle on failure.

// Device pixel format of the profile: CMYK in percent (0..100) or RGB 0..1.
cmsUInt32Number deviceFormat(const OutputProfile& profile);

// Device values to Lab through the A2B table of `intent`.
TransformHandle makeDeviceToLab(const OutputProfile& profile, cmsUInt32Number intent);
// Lab to device values through the B2A table of `intent`.
TransformHandle makeLabToDevice(const OutputProfile& profile, cmsUInt32Number intent);
// Lab through B2A1 and back through A2B1.
TransformHandle makeLabRoundTrip(const OutputProfile& profile);

}  // namespace profilereport

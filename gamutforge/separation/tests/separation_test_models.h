#pragma once

#include <cstdint>
#include <functional>

#include "tables/grid4d.h"

namespace gamutforge {

inline constexpr const char* kDefaultCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The profile's CMYK to Lab direction (lcms2, perceptual) at n nodes per axis.
bool sampleCmykProfileModel(Grid4D& model, int32_t n, const char* path);
// Lab of the profile at ink amounts 0..1, for checking results independently.
bool profileLab(const char* path, const double inks[4], double lab[3]);
// A model whose L* is lightness(c, m, y, k) and whose a*, b* are 0.
void syntheticModel(Grid4D& model, int32_t n,
                    const std::function<double(double, double, double, double)>& lightness);

}  // namespace gamutforge

// XYZ of a spectral measurement under D50 with the 2-degree observer.
#pragma once

#include <array>
#include <vector>

namespace profilereport {

// XYZ of one spectral measurement under D50 with the CIE 1931 2-degree
// observer. The samples, at `wavelengths` nm, are taken onto 380..730 nm in
// 5 nm steps by linear interpolation, holding the first and last sample
// beyond the measured range. The result keeps the scale of the values
// (reflectance in percent gives Y up to 100).
std::array<double, 3> xyzFromSpectrum(const std::vector<double>& wavelengths,
                                      const std::vector<double>& values);

}  // namespace profilereport

#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart_file.h"

namespace gamutforge {

// A synthetic press chart: reflectance spectra of CMYK patches made from a
// paper and four ink transmittances, and the same patches' colorimetry
// computed here, independently of the program.

// 380 … 730 nm in 10 nm steps.
constexpr int kChartBands = 36;
using ChartSpectrum = std::array<double, kChartBands>;

int chartWavelength(int band);

// Reflectance in percent of the patch printed with the ink amounts
// (C, M, Y, K in 0 … 1).
ChartSpectrum patchSpectrum(const std::array<double, 4>& inks);

// X, Y, Z (0 … 100 for reflectance in percent) under D50 for the CIE 1931
// 2° observer, summed over the 10 nm bands.
std::array<double, 3> spectrumXyz(const ChartSpectrum& spectrum);

// Writes the patches of `layout` (its CMYK columns) twice: as a spectral
// chart and as its XYZ twin. False when a file cannot be written.
bool writeSpectralCharts(const ChartFile& layout, const std::string& spectralPath,
                         const std::string& xyzPath);

}  // namespace gamutforge

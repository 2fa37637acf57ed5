// The spectral grid, the CIE 1931 observer and D50, and spectra to XYZ.
#pragma once

#include <array>
#include <cstdint>

#include "base/colour_arithmetic.h"

namespace gamutforge {

// Every spectrum is held as 71 values at 380, 385, ... 730 nm.
inline constexpr int32_t kSpectralBandCount = 71;
inline constexpr double kSpectralFirstNm = 380.0;
inline constexpr double kSpectralStepNm = 5.0;

using SpectralTable = std::array<double, kSpectralBandCount>;

// Wavelength of band i in nm.
inline constexpr double spectralWavelength(int32_t band) {
    return kSpectralFirstNm + kSpectralStepNm * band;
}

// CIE 1931 2-degree standard colorimetric observer on the spectral grid.
extern const SpectralTable kObserverXBar;
extern const SpectralTable kObserverYBar;
extern const SpectralTable kObserverZBar;

// Relative spectral power of CIE standard illuminant D50, scaled to 1 at 560 nm.
extern const SpectralTable kD50Table;

// XYZ of `spectrum` under `illuminant`, both on the spectral grid, normalised
// so that a perfect reflector has Y = 1: the result keeps the scale of the
// spectrum's values.
ColourTriple spectrumToXyz(const double* spectrum, const double* illuminant);

}  // namespace gamutforge

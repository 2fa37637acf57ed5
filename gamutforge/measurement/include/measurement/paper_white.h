// Paper white: finding the paper samples of a set and averaging them.
#pragma once

namespace gamutforge {

struct MeasurementSet;

// Finds the paper-white samples (all device values 0, or 1 for an "RGB"
// set), makes the first one the set's `paperWhiteIndex` (-1 when there is
// none) and, when there are several, gives each of them their mean spectrum
// or XYZ. Returns true only when the set has a paper white and colorimetry
// (spectra or XYZ) to go with it: a printer model needs both.
bool averagePaperWhite(MeasurementSet& set);

}  // namespace gamutforge

// A data line's spectral cells onto the 71-band spectral grid.
#include "resample_spectrum.h"

#include "base/spectral_tables.h"
#include "measurement/measurement_set.h"
#include "tables/curve1d.h"

namespace gamutforge {

static_assert(MeasurementSample::kSpectrumSize == kSpectralBandCount);

void resampleSpectrum(const FieldTable& table, const CellRow& cells,
                      std::vector<double>& spectrum) {
    const std::size_t count = table.spectralFields.size();
    std::vector<double> values(count);
    for (std::size_t j = 0; j < count; ++j) {
        const int32_t column = table.spectralFields[j];
        values[j] = cells.real(column) / table.fields[static_cast<std::size_t>(column)].scale;
    }
    spectrum.assign(kSpectralBandCount, 0.0);
    Curve1D curve;
    curve.set(static_cast<int32_t>(count) - 1, table.wavelengths.data(), values.data());
    if (!curve.valid()) {
        return;
    }
    for (int32_t i = 0; i < kSpectralBandCount; ++i) {
        spectrum[static_cast<std::size_t>(i)] = curve.evaluate(spectralWavelength(i));
    }
}

}  // namespace gamutforge

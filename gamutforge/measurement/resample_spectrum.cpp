#include "measurement/resample_spectrum.h"

#include "characterisation/curve1d.h"
#include "characterisation/spectral_tables.h"
#include "measurement/measurement_set.h"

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

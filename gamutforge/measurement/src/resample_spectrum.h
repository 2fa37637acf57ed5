// A data line's spectral cells onto the 71-band spectral grid.
#pragma once

#include <vector>

#include "measurement/cell_row.h"
#include "measurement/field_table.h"

namespace gamutforge {

// Puts a data line's spectral cells onto the 71 wavelengths 380 … 730 nm:
// linear between measured wavelengths, the nearest measured value beyond
// them. `spectrum` becomes 71 values.
void resampleSpectrum(const FieldTable& table, const CellRow& cells, std::vector<double>& spectrum);

}  // namespace gamutforge

// MeasurementSet and MeasurementSample: the patches of one measurement file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/cell_row.h"
#include "measurement/field_table.h"
#include "measurement/span_table.h"

namespace gamutforge {

// One measured patch.
struct MeasurementSample {
    static constexpr int32_t kMaxDevice = FieldTable::kMaxDeviceFields;
    static constexpr int32_t kSpectrumSize = 71;  // 380 … 730 nm in 5 nm steps

    // The set's field table, shared read-only by all its samples.
    std::shared_ptr<const FieldTable> format;
    CellRow cells;
    int32_t id = 0;
    char name[64] = {};
    // Device values divided by their column scale, nominally 0 … 1.
    // CMYK: C, M, Y, K; RGB: R, G, B; extra colours by device column.
    std::array<double, kMaxDevice> device = {};
    // kSpectrumSize values when the set is spectral, empty otherwise.
    std::vector<double> spectrum;
    // As written in the file: no scaling, often on a 0 … 100 scale.
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// The patches of one measurement file.
struct MeasurementSet {
    // Number of measured samples. Only samples a data line filled are kept,
    // and lines fill samples in order, so their indices follow the file.
    int32_t sampleCount() const { return static_cast<int32_t>(samples.size()); }
    const FieldTable& fieldTable() const { return *format; }

    std::vector<MeasurementSample> samples;
    // "NUMBER_OF_SETS" as declared; may exceed sampleCount().
    int32_t declaredCount = 0;
    // "LGOROWLENGTH", 0 when absent.
    int32_t rowLength = 0;
    int32_t paperWhiteIndex = -1;
    // True only when the whole file was parsed.
    bool loaded = false;
    bool spectral = false;
    // Total ink limit as a fraction (3.0 for 300 %), 0 when absent.
    double inkLimitValue = 0.0;
    SpanTable spans;
    // Never null; empty until the field-name line was parsed.
    std::shared_ptr<const FieldTable> format = std::make_shared<const FieldTable>();
};

}  // namespace gamutforge

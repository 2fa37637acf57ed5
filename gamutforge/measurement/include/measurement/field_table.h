// FieldTable: the columns of a measurement file's field-name line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gamutforge {

enum class FieldKind : int32_t { Text = 0, Integer = 1, Real = 2 };

enum class MeasurementKind : int32_t { None = 0, Spectral = 1, Xyz = 2 };

// One column of the field-name line.
struct FieldDescriptor {
    static constexpr int32_t kTextSize = 64;

    // As written, cut to 63 bytes.
    char name[kTextSize] = {};
    // The name without '_' and lower-cased: every column lookup goes by key,
    // so SAMPLE_ID, SampleID and sample_id mean the same column.
    char key[kTextSize] = {};
    FieldKind kind = FieldKind::Text;
    // Values are divided by it before use (percent columns carry 100).
    double scale = 1.0;
};

// The parsed field-name line. A table without fields is no table.
struct FieldTable {
    static constexpr int32_t kMaxFields = 256;
    static constexpr int32_t kMaxDeviceFields = 16;

    int32_t fieldCount() const { return static_cast<int32_t>(fields.size()); }
    int32_t spectralCount() const { return static_cast<int32_t>(spectralFields.size()); }

    std::vector<FieldDescriptor> fields;
    // The column names joined by tabs.
    std::string joinedNames;
    int32_t deviceFieldCount = 0;
    // Column indices of the device columns, in column order.
    std::array<int32_t, kMaxDeviceFields> deviceFields = {};
    MeasurementKind kind = MeasurementKind::None;
    // Spectral columns in ascending wavelength, one column per wavelength.
    std::vector<double> wavelengths;
    std::vector<int32_t> spectralFields;
    // "CMYK", "RGB", "XCLR" or empty.
    char deviceSpace[5] = {};
};

}  // namespace gamutforge

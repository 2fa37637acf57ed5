// One data line of a measurement file into a sample.
#include "parse_data_line.h"

#include <cstdlib>
#include <cstring>

#include "base/line_store.h"
#include "base/read_int_value.h"
#include "measurement/measurement_set.h"
#include "resample_spectrum.h"

namespace gamutforge {

namespace {

bool equals(const char* key, const char* text) {
    return std::strcmp(key, text) == 0;
}

void readCells(const FieldTable& table, const LineStore& words, CellRow& cells) {
    cells.reset(table.fieldCount());
    for (int32_t i = 0; i < table.fieldCount(); ++i) {
        const char* word = words.item(i);
        switch (table.fields[static_cast<std::size_t>(i)].kind) {
            case FieldKind::Integer:
                cells.setInteger(i, readIntValue(word));
                break;
            case FieldKind::Real:
                cells.setReal(i, std::strtod(word, nullptr));
                break;
            case FieldKind::Text:
                cells.setText(i, word);
                break;
        }
    }
}

// The position of `column` among the device columns, or -1.
int32_t devicePosition(const FieldTable& table, int32_t column) {
    for (int32_t p = 0; p < table.deviceFieldCount; ++p) {
        if (table.deviceFields[static_cast<std::size_t>(p)] == column) {
            return p;
        }
    }
    return -1;
}

// Copies the cells into the sample's named fields; a later column with the
// same key overwrites an earlier one.
void copyByKey(const FieldTable& table, MeasurementSample& sample) {
    for (int32_t i = 0; i < table.fieldCount(); ++i) {
        const FieldDescriptor& field = table.fields[static_cast<std::size_t>(i)];
        const char* key = field.key;
        const double value = sample.cells.real(i) / field.scale;
        if (equals(key, "sampleid") || equals(key, "id")) {
            sample.id = sample.cells.integer(i);
        } else if (equals(key, "samplename") || equals(key, "name")) {
            std::memset(sample.name, 0, sizeof sample.name);
            std::strncpy(sample.name, sample.cells.text(i), sizeof sample.name - 1);
        } else if (equals(key, "cmykc") || equals(key, "rgbr")) {
            sample.device[0] = value;
        } else if (equals(key, "cmykm") || equals(key, "rgbg")) {
            sample.device[1] = value;
        } else if (equals(key, "cmyky") || equals(key, "rgbb")) {
            sample.device[2] = value;
        } else if (equals(key, "cmykk")) {
            sample.device[3] = value;
        } else if (std::strncmp(key, "xclr", 4) == 0) {
            const int32_t p = devicePosition(table, i);
            if (p >= 0) {
                sample.device[static_cast<std::size_t>(p)] = value;
            }
        } else if (equals(key, "xyzx")) {
            sample.X = value;
        } else if (equals(key, "xyzy")) {
            sample.Y = value;
        } else if (equals(key, "xyzz")) {
            sample.Z = value;
        }
    }
}

}  // namespace

bool parseDataLine(MeasurementSample& sample, const char* line) {
    if (!sample.format) {
        return false;
    }
    const FieldTable& table = *sample.format;
    const LineStore words(line, SplitMode::Words);
    if (table.fieldCount() == 0 || words.count() < table.fieldCount()) {
        return false;
    }
    readCells(table, words, sample.cells);
    copyByKey(table, sample);
    if (table.kind == MeasurementKind::Spectral) {
        resampleSpectrum(table, sample.cells, sample.spectrum);
    }
    return true;
}

}  // namespace gamutforge

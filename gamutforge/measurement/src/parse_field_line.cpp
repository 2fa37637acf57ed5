// The field-name line of a measurement file: each column's kind and scale.
#include "parse_field_line.h"

#include <algorithm>
#include <cstring>

#include "base/line_store.h"

namespace gamutforge {

namespace {

bool equals(const char* key, const char* text) {
    return std::strcmp(key, text) == 0;
}

bool startsWith(const char* key, const char* prefix) {
    return std::strncmp(key, prefix, std::strlen(prefix)) == 0;
}

bool equalsAny(const char* key, std::initializer_list<const char*> texts) {
    return std::any_of(texts.begin(), texts.end(), [key](const char* t) { return equals(key, t); });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isDeviceKey(const char* key) {
    return equalsAny(key, {"cmykc", "cmykm", "cmyky", "cmykk", "rgbr", "rgbg", "rgbb"}) ||
           startsWith(key, "xclr");
}

// A spectral column's key ends in its wavelength as three digits
// ("spectralnm380", "nm380"); -1 for any other key.
int32_t spectralWavelength(const char* key) {
    if (!startsWith(key, "spectral") && !startsWith(key, "nm")) {
        return -1;
    }
    const std::size_t length = std::strlen(key);
    if (length < 3) {
        return -1;
    }
    const char* digits = key + length - 3;
    if (!isDigit(digits[0]) || !isDigit(digits[1]) || !isDigit(digits[2])) {
        return -1;
    }
    return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

bool hasKey(const FieldTable& table, const char* key) {
    return std::any_of(table.fields.begin(), table.fields.end(),
                       [key](const FieldDescriptor& f) { return equals(f.key, key); });
}

bool deviceKeysAre(const FieldTable& table, std::initializer_list<const char*> keys) {
    if (table.deviceFieldCount != static_cast<int32_t>(keys.size())) {
        return false;
    }
    return std::all_of(keys.begin(), keys.end(), [&table](const char* key) {
        for (int32_t i = 0; i < table.deviceFieldCount; ++i) {
            const int32_t column = table.deviceFields[static_cast<std::size_t>(i)];
            if (equals(table.fields[static_cast<std::size_t>(column)].key, key)) {
                return true;
            }
        }
        return false;
    });
}

void setDeviceSpace(FieldTable& table) {
    const char* space = "";
    if (table.deviceFieldCount == 0) {
        space = "";
    } else if (deviceKeysAre(table, {"cmykc", "cmykm", "cmyky", "cmykk"})) {
        space = "CMYK";
    } else if (deviceKeysAre(table, {"rgbr", "rgbg", "rgbb"})) {
        space = "RGB";
    } else {
        bool allExtra = true;
        for (int32_t i = 0; i < table.deviceFieldCount; ++i) {
            const int32_t column = table.deviceFields[static_cast<std::size_t>(i)];
            allExtra =
                allExtra && startsWith(table.fields[static_cast<std::size_t>(column)].key, "xclr");
        }
        space = allExtra ? "XCLR" : "";
    }
    std::memset(table.deviceSpace, 0, sizeof table.deviceSpace);
    std::memcpy(table.deviceSpace, space, std::strlen(space));
}

// Spectral columns are kept in ascending wavelength so that the spectrum can
// be resampled whatever order the file lists them in; of two columns with one
// wavelength the later wins, as it does for any repeated column.
void setSpectralColumns(FieldTable& table) {
    struct Column {
        int32_t wavelength;
        int32_t index;
    };
    std::vector<Column> columns;
    for (int32_t i = 0; i < table.fieldCount(); ++i) {
        const int32_t wavelength =
            spectralWavelength(table.fields[static_cast<std::size_t>(i)].key);
        if (wavelength >= 0) {
            columns.push_back({wavelength, i});
        }
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.wavelength < b.wavelength; });
    std::vector<double> wavelengths;
    std::vector<int32_t> indices;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i + 1 < columns.size() && columns[i + 1].wavelength == columns[i].wavelength) {
            continue;
        }
        wavelengths.push_back(columns[i].wavelength);
        indices.push_back(columns[i].index);
    }
    if (wavelengths.size() > 2) {
        table.wavelengths = std::move(wavelengths);
        table.spectralFields = std::move(indices);
        table.kind = MeasurementKind::Spectral;
    }
}

}  // namespace

FieldClass classifyField(const char* key) {
    if (equalsAny(key, {"sampleid", "id"})) {
        return {FieldKind::Integer, 1.0};
    }
    if (equalsAny(key, {"samplename", "name"})) {
        return {FieldKind::Text, 1.0};
    }
    if (equalsAny(key, {"cmykc", "cmykm", "cmyky", "cmykk"})) {
        return {FieldKind::Real, 100.0};
    }
    if (equalsAny(key, {"rgbr", "rgbg", "rgbb"})) {
        return {FieldKind::Real, 255.0};
    }
    if (equalsAny(key, {"xyzx", "xyzy", "xyzz", "labl", "laba", "labb"})) {
        return {FieldKind::Real, 1.0};
    }
    if (startsWith(key, "spectral") || startsWith(key, "nm")) {
        return {FieldKind::Real, 1.0};
    }
    if (startsWith(key, "xclr")) {
        return {FieldKind::Real, 100.0};
    }
    return {FieldKind::Text, 1.0};
}

FieldTable parseFieldLine(const char* line) {
    FieldTable table;
    const LineStore words(line, SplitMode::Words);
    const int32_t count = std::min(words.count(), FieldTable::kMaxFields);
    if (count == 0) {
        return table;
    }
    table.fields.resize(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        FieldDescriptor& field = table.fields[static_cast<std::size_t>(i)];
        const char* word = words.item(i);
        if (i > 0) {
            table.joinedNames.push_back('\t');
        }
        table.joinedNames.append(word);
        std::strncpy(field.name, word, sizeof field.name - 1);
        std::memcpy(field.key, field.name, sizeof field.key);
        removeCharacter(field.key, '_');
        toLowerText(field.key);
        const FieldClass fieldClass = classifyField(field.key);
        field.kind = fieldClass.kind;
        field.scale = fieldClass.scale;
        if (isDeviceKey(field.key)) {
            // A sample holds 16 device values; more device columns than that
            // would silently lose inks, so the line is refused instead.
            if (table.deviceFieldCount == FieldTable::kMaxDeviceFields) {
                return FieldTable{};
            }
            table.deviceFields[static_cast<std::size_t>(table.deviceFieldCount++)] = i;
        }
    }
    if (hasKey(table, "xyzx") && hasKey(table, "xyzy") && hasKey(table, "xyzz")) {
        table.kind = MeasurementKind::Xyz;
    }
    setSpectralColumns(table);
    setDeviceSpace(table);
    return table;
}

}  // namespace gamutforge

#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "measurement/read_measurement_file.h"

namespace gamutforge {

// A measurement file's text with the given field line and data lines.
inline std::string cgatsText(const std::string& fieldLine, const std::vector<std::string>& rows,
                             const std::string& numberOfSets, const std::string& header = "") {
    std::string text = "CTI3\n" + header + "BEGIN_DATA_FORMAT\n" + fieldLine +
                       "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + numberOfSets + "\nBEGIN_DATA\n";
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text + "END_DATA\n";
}

inline std::unique_ptr<MeasurementSet> readText(const std::string& text) {
    return readMeasurementText(text.data(), text.size());
}

inline std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("INKHARBOR_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/gamutforge/measurement/tests/data/" + name;
}

}  // namespace gamutforge

#pragma once

#include <string>
#include <vector>

namespace gamutforge {

// A CGATS chart read on its own terms, so tests compare the program's output
// with the file rather than with what the program's reader made of it.
// Every cell is read as a number; cells that are not numbers read as NaN.
struct ChartFile {
    std::vector<std::string> fields;
    std::vector<std::vector<double>> rows;

    // False when the file has no field line or data block.
    bool read(const std::string& path);
    // Index of the named column, -1 when there is none.
    int column(const std::string& name) const;
};

}  // namespace gamutforge

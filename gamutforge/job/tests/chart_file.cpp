#include "chart_file.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gamutforge {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

}  // namespace

bool ChartFile::read(const std::string& path) {
    std::ifstream in(path);
    fields.clear();
    rows.clear();
    enum { Header, Format, Between, Data, Done } part = Header;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        if (part == Header && w[0] == "BEGIN_DATA_FORMAT") {
            part = Format;
        } else if (part == Format) {
            if (w[0] == "END_DATA_FORMAT") {
                part = Between;
            } else {
                fields.insert(fields.end(), w.begin(), w.end());
            }
        } else if (part == Between && w[0] == "BEGIN_DATA") {
            part = Data;
        } else if (part == Data) {
            if (w[0] == "END_DATA") {
                part = Done;
                break;
            }
            std::vector<double> row;
            for (const std::string& cell : w) {
                char* end = nullptr;
                const double v = std::strtod(cell.c_str(), &end);
                row.push_back(end != nullptr && *end == '\0' ? v : std::nan(""));
            }
            rows.push_back(row);
        }
    }
    return part == Done && !fields.empty();
}

int ChartFile::column(const std::string& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace gamutforge

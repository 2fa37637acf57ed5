// CellRow: the cells of one data line of a measurement file, each read as its column's kind.
#include "measurement/cell_row.h"

#include <cstring>
#include <limits>

namespace gamutforge {

void CellRow::reset(int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    numbers_.assign(n, 0.0);
    textStarts_.assign(n, 0);
    texts_.assign(1, '\0');
}

void CellRow::setInteger(int32_t column, int32_t value) {
    if (inRange(column)) {
        numbers_[static_cast<std::size_t>(column)] = value;
    }
}

void CellRow::setReal(int32_t column, double value) {
    if (inRange(column)) {
        numbers_[static_cast<std::size_t>(column)] = value;
    }
}

void CellRow::setText(int32_t column, const char* text) {
    if (!inRange(column) || text == nullptr) {
        return;
    }
    const std::size_t length = strnlen(text, kMaxTextLength);
    textStarts_[static_cast<std::size_t>(column)] = static_cast<uint32_t>(texts_.size());
    texts_.append(text, length);
    texts_.push_back('\0');
}

int32_t CellRow::integer(int32_t column) const {
    if (!inRange(column)) {
        return 0;
    }
    // A real cell asked for as an integer may hold anything, 1e308 or NaN.
    const double value = numbers_[static_cast<std::size_t>(column)];
    if (!(value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

double CellRow::real(int32_t column) const {
    return inRange(column) ? numbers_[static_cast<std::size_t>(column)] : 0.0;
}

const char* CellRow::text(int32_t column) const {
    if (!inRange(column) || texts_.empty()) {
        return "";
    }
    return texts_.data() + textStarts_[static_cast<std::size_t>(column)];
}

}  // namespace gamutforge

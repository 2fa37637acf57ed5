// CellRow: the cells of one data line of a measurement file, each read as its column's kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamutforge {

// The cells of one data line, each read as its column's kind. Texts are kept
// back to back rather than in fixed 64-byte slots, so a file of many short
// cells does not need many times its own size in memory.
class CellRow {
  public:
    static constexpr int32_t kMaxTextLength = 63;

    // Empties the row and gives it `count` cells holding 0 and "".
    void reset(int32_t count);
    int32_t count() const { return static_cast<int32_t>(numbers_.size()); }

    void setInteger(int32_t column, int32_t value);
    void setReal(int32_t column, double value);
    // Keeps the first 63 bytes of `text`.
    void setText(int32_t column, const char* text);

    // 0 or "" for a column out of range or never set.
    int32_t integer(int32_t column) const;
    double real(int32_t column) const;
    const char* text(int32_t column) const;

  private:
    bool inRange(int32_t column) const { return column >= 0 && column < count(); }

    // Integer cells are held exactly as doubles.
    std::vector<double> numbers_;
    // Offset of each column's text in texts_; 0 is the shared empty text.
    std::vector<uint32_t> textStarts_;
    std::string texts_;
};

}  // namespace gamutforge

// ClutTable: a 16-bit CLUT staged in memory before it is handed to lcms2.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace gamutforge {

// Staging area for a 16-bit CLUT before it is handed to lcms2: the first
// input varies slowest, as lcms2 lays out its tables.
class ClutTable {
  public:
    static constexpr int32_t kMaxInputs = 15;

    ClutTable();

    // False (table left empty) on sizes lcms2 cannot take or a failed allocation.
    bool setGrid(int32_t inputs, int32_t outputs, const int32_t* gridPoints);
    bool setUniform(int32_t inputs, int32_t outputs, int32_t points);

    std::size_t index3(int32_t a, int32_t b, int32_t c, int32_t o) const {
        return static_cast<std::size_t>(a) * strides_[1] +
               static_cast<std::size_t>(b) * strides_[2] +
               static_cast<std::size_t>(c) * strides_[3] + static_cast<std::size_t>(o);
    }
    std::size_t index4(int32_t a, int32_t b, int32_t c, int32_t d, int32_t o) const {
        return static_cast<std::size_t>(a) * strides_[1] +
               static_cast<std::size_t>(b) * strides_[2] +
               static_cast<std::size_t>(c) * strides_[3] +
               static_cast<std::size_t>(d) * strides_[4] + static_cast<std::size_t>(o);
    }

    int32_t inputs() const { return inputs_; }
    int32_t outputs() const { return outputs_; }
    std::size_t count() const { return table_.size(); }
    const int32_t* gridPoints() const { return gridPoints_; }
    // lcms2 wants unsigned node counts.
    const uint32_t* gridPointsUnsigned() const { return gridPointsUnsigned_; }
    uint16_t* table() { return table_.data(); }
    const uint16_t* table() const { return table_.data(); }

  private:
    int32_t inputs_ = 0;
    int32_t outputs_ = 0;
    int32_t gridPoints_[kMaxInputs] = {};
    uint32_t gridPointsUnsigned_[kMaxInputs] = {};
    std::size_t strides_[kMaxInputs + 1] = {};  // 1-based, as the entry formula reads
    std::vector<uint16_t> table_;
};

// The product of the first n grid sizes; 0 as soon as one of them is 0.
std::size_t gridNodeCount(const int32_t* sizes, int32_t n);

}  // namespace gamutforge

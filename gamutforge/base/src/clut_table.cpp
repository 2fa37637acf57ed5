// ClutTable: a 16-bit CLUT staged in memory before it is handed to lcms2.
#include "base/clut_table.h"

#include <new>

namespace gamutforge {

namespace {
// A table larger than this cannot be stored in an ICC tag anyway.
constexpr std::size_t kMaxEntries = std::size_t{1} << 31;
}  // namespace

ClutTable::ClutTable() : table_(1, 0) {}

std::size_t gridNodeCount(const int32_t* sizes, int32_t n) {
    std::size_t product = 1;
    for (int32_t i = 0; i < n; ++i) {
        if (sizes[i] <= 0) {
            return 0;
        }
        product *= static_cast<std::size_t>(sizes[i]);
        if (product > kMaxEntries) {
            return kMaxEntries + 1;
        }
    }
    return product;
}

bool ClutTable::setGrid(int32_t inputs, int32_t outputs, const int32_t* gridPoints) {
    table_.clear();
    if (inputs < 1 || inputs > kMaxInputs || outputs < 1 || outputs > cmsMAXCHANNELS) {
        return false;
    }
    const std::size_t nodes = gridNodeCount(gridPoints, inputs);
    if (nodes == 0 || nodes > kMaxEntries / static_cast<std::size_t>(outputs)) {
        return false;
    }
    inputs_ = inputs;
    outputs_ = outputs;
    for (int32_t i = 0; i < kMaxInputs; ++i) {
        gridPoints_[i] = i < inputs ? gridPoints[i] : 0;
        gridPointsUnsigned_[i] = static_cast<uint32_t>(gridPoints_[i]);
    }
    strides_[inputs] = static_cast<std::size_t>(outputs);
    for (int32_t i = inputs - 1; i >= 1; --i) {
        strides_[i] = strides_[i + 1] * static_cast<std::size_t>(gridPoints_[i]);
    }
    try {
        table_.assign(nodes * static_cast<std::size_t>(outputs), 0);
    } catch (const std::bad_alloc&) {
        table_.clear();
        return false;
    }
    return true;
}

bool ClutTable::setUniform(int32_t inputs, int32_t outputs, int32_t points) {
    int32_t sizes[kMaxInputs];
    for (int32_t& s : sizes) {
        s = points;
    }
    return setGrid(inputs, outputs, sizes);
}

}  // namespace gamutforge

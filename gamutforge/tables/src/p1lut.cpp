// The row-table allocator of the multi-channel curves: n rows of count doubles in one block.
#include "p1lut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/fatal_error.h"

namespace gamutforge {

namespace {

constexpr const char* kFailure = "Allocation failure in p1lut()";

// Every size is checked before the first block is reserved, so an impossible
// request ends the process without having reserved anything.
std::size_t checkedCount(int64_t extent) {
    if (extent < 0) {
        fatalError(kFailure);
    }
    return static_cast<std::size_t>(extent);
}

std::size_t checkedProduct(std::size_t a, std::size_t b, std::size_t elementSize) {
    if (a != 0 && b > SIZE_MAX / a) {
        fatalError(kFailure);
    }
    if (a * b > static_cast<std::size_t>(PTRDIFF_MAX) / elementSize) {
        fatalError(kFailure);
    }
    return a * b;
}

// At least one element, so that an empty shape still has a first row entry
// and a block that its release can free.
template <typename T>
T* take(std::size_t count) {
    void* block = std::malloc((count == 0 ? 1 : count) * sizeof(T));
    if (block == nullptr) {
        fatalError(kFailure);
    }
    return static_cast<T*>(block);
}

}  // namespace

double** p1lut(int32_t count, int32_t n) {
    const std::size_t rowCount = checkedProduct(1, checkedCount(n), sizeof(double*));
    const std::size_t valueCount = checkedProduct(rowCount, checkedCount(count), sizeof(double));
    double** rows = take<double*>(rowCount);
    double* values = take<double>(valueCount);
    // The first entry is set even for an empty shape: the release reaches the
    // value block through it.
    rows[0] = values;
    for (std::size_t i = 1; i < rowCount; ++i) {
        rows[i] = values + i * static_cast<std::size_t>(count);
    }
    return rows;
}

void freeP1lut(double** p, int32_t /*count*/, int32_t /*n*/) {
    if (p == nullptr) {
        return;
    }
    std::free(p[0]);
    std::free(p);
}

}  // namespace gamutforge

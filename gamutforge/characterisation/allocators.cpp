#include "allocators.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fatal_error.h"

// The nested lookup arrays keep every row of one lut in a single value block
// behind their row pointers: rows of neighbouring nodes sit next to each
// other, which the interpolation kernels rely on for cache locality, and a
// release is a few frees instead of one per row.

namespace {

// The sizes of one request. Every size is checked before the first block is
// reserved, so an impossible request ends the process without having
// reserved (or touched) anything.
class Request {
  public:
    explicit Request(const char* message) : message_(message) {}

    // Element count of an extent; a negative extent cannot be served.
    std::size_t count(int64_t extent) const {
        if (extent < 0) {
            fail();
        }
        return static_cast<std::size_t>(extent);
    }

    std::size_t times(std::size_t a, std::size_t b) const {
        if (a != 0 && b > SIZE_MAX / a) {
            fail();
        }
        return a * b;
    }

    // `count` elements of `size` bytes must fit in one object.
    void check(std::size_t count, std::size_t size) const {
        if (count > static_cast<std::size_t>(PTRDIFF_MAX) / size) {
            fail();
        }
    }

    // A block of `count` elements; at least one, so that an empty shape still
    // has a first row entry and a block that its release can free.
    template <typename T>
    T* take(std::size_t count) const {
        void* block = std::malloc((count == 0 ? 1 : count) * sizeof(T));
        if (block == nullptr) {
            fail();
        }
        return static_cast<T*>(block);
    }

    [[noreturn]] void fail() const { fatalError(message_); }

  private:
    const char* message_;
};

// Index-ranged blocks hold one element more than the range and are returned
// shifted so that index lo addresses the second element. The shift goes
// through integers because the shifted pointer may lie outside the block.
template <typename T>
T* shiftBase(T* block, int32_t lo) {
    auto address = reinterpret_cast<std::uintptr_t>(block);
    address += static_cast<std::uintptr_t>((1 - static_cast<int64_t>(lo)) *
                                           static_cast<int64_t>(sizeof(T)));
    return reinterpret_cast<T*>(address);
}

template <typename T>
T* unshiftBase(T* base, int32_t lo) {
    auto address = reinterpret_cast<std::uintptr_t>(base);
    address -= static_cast<std::uintptr_t>((1 - static_cast<int64_t>(lo)) *
                                           static_cast<int64_t>(sizeof(T)));
    return reinterpret_cast<T*>(address);
}

template <typename T>
T* rangedVector(int32_t lo, int32_t hi, const char* message) {
    Request request(message);
    std::size_t count = request.count(static_cast<int64_t>(hi) - lo + 2);
    request.check(count, sizeof(T));
    return shiftBase(request.take<T>(count), lo);
}

// Points the `outer` entries of `table` at consecutive runs of `stride`
// elements from `rows`. The first entry is always set, even for an empty
// shape, so that a release can reach every block through it.
template <typename Row>
void linkRows(Row** table, std::size_t outer, Row* rows, std::size_t stride) {
    table[0] = rows;
    for (std::size_t i = 1; i < outer; ++i) {
        table[i] = rows + i * stride;
    }
}

// [outer][rows] of `width` values, the shape of p1lut (outer = 1 dropped),
// p2lut and int3lut.
template <typename T>
struct TwoLevelShape {
    std::size_t outer;
    std::size_t rowCount;
    std::size_t valueCount;

    TwoLevelShape(const Request& request, int32_t width, int32_t rows, int32_t outerCount)
        : outer(request.count(outerCount)),
          rowCount(request.times(outer, request.count(rows))),
          valueCount(request.times(rowCount, request.count(width))) {
        request.check(outer, sizeof(T**));
        request.check(rowCount, sizeof(T*));
        request.check(valueCount, sizeof(T));
    }
};

template <typename T>
T*** twoLevel(int32_t width, int32_t rows, int32_t outerCount, const char* message) {
    Request request(message);
    TwoLevelShape<T> shape(request, width, rows, outerCount);
    T*** top = request.take<T**>(shape.outer);
    T** rowTable = request.take<T*>(shape.rowCount);
    T* values = request.take<T>(shape.valueCount);
    linkRows(top, shape.outer, rowTable, static_cast<std::size_t>(rows));
    linkRows(rowTable, shape.rowCount, values, static_cast<std::size_t>(width));
    return top;
}

template <typename T>
void freeTwoLevel(T*** top) {
    if (top == nullptr) {
        return;
    }
    std::free(top[0][0]);
    std::free(top[0]);
    std::free(top);
}

}  // namespace

int32_t* ivector(int32_t lo, int32_t hi) {
    return rangedVector<int32_t>(lo, hi, "Allocation failure in ivector()");
}

void freeIvector(int32_t* v, int32_t lo, int32_t /*hi*/) {
    if (v != nullptr) {
        std::free(unshiftBase(v, lo));
    }
}

double* dvector(int32_t lo, int32_t hi) {
    return rangedVector<double>(lo, hi, "Allocation failure in dvector()");
}

void freeDvector(double* v, int32_t lo, int32_t /*hi*/) {
    if (v != nullptr) {
        std::free(unshiftBase(v, lo));
    }
}

double** dmatrix(int32_t rlo, int32_t rhi, int32_t clo, int32_t chi) {
    Request request("Allocation failure in dmatrix()");
    std::size_t rows = request.count(static_cast<int64_t>(rhi) - rlo + 1);
    std::size_t cols = request.count(static_cast<int64_t>(chi) - clo + 1);
    std::size_t values = request.times(rows, cols);
    request.check(rows + 1, sizeof(double*));
    request.check(values + 1, sizeof(double));
    auto** rowBlock = request.take<double*>(rows + 1);
    auto* valueBlock = request.take<double>(values + 1);
    // The spare first row slot keeps the value block, so that a release finds
    // it even for a matrix without rows.
    rowBlock[0] = valueBlock;
    double** m = shiftBase(rowBlock, rlo);
    for (std::size_t r = 0; r < rows; ++r) {
        m[rlo + static_cast<int64_t>(r)] = shiftBase(valueBlock + r * cols, clo);
    }
    return m;
}

void freeDmatrix(double** m, int32_t rlo, int32_t /*rhi*/, int32_t /*clo*/, int32_t /*chi*/) {
    if (m == nullptr) {
        return;
    }
    double** rowBlock = unshiftBase(m, rlo);
    std::free(rowBlock[0]);
    std::free(rowBlock);
}

double** p1lut(int32_t count, int32_t n) {
    Request request("Allocation failure in p1lut()");
    TwoLevelShape<double> shape(request, count, n, 1);
    double** rows = request.take<double*>(shape.rowCount);
    double* values = request.take<double>(shape.valueCount);
    linkRows(rows, shape.rowCount, values, static_cast<std::size_t>(count));
    return rows;
}

void freeP1lut(double** p, int32_t /*count*/, int32_t /*n*/) {
    if (p == nullptr) {
        return;
    }
    std::free(p[0]);
    std::free(p);
}

double*** p2lut(int32_t nx, int32_t ny, int32_t nch) {
    return twoLevel<double>(nx, ny, nch, "Allocation failure in p2lut()");
}

void freeP2lut(double*** p, int32_t /*nx*/, int32_t /*ny*/, int32_t /*nch*/) {
    freeTwoLevel(p);
}

int32_t*** int3lut(int32_t a, int32_t b, int32_t c) {
    return twoLevel<int32_t>(a, b, c, "Allocation failure in int3lut()");
}

void freeInt3lut(int32_t*** p, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    freeTwoLevel(p);
}

double**** p3lut(int32_t nx, int32_t ny, int32_t nz, int32_t nch) {
    Request request("Allocation failure in p3lut()");
    std::size_t channels = request.count(nch);
    std::size_t planeCount = request.times(channels, request.count(nz));
    std::size_t rowCount = request.times(planeCount, request.count(ny));
    std::size_t valueCount = request.times(rowCount, request.count(nx));
    request.check(channels, sizeof(double***));
    request.check(planeCount, sizeof(double**));
    request.check(rowCount, sizeof(double*));
    request.check(valueCount, sizeof(double));
    double**** top = request.take<double***>(channels);
    double*** planes = request.take<double**>(planeCount);
    double** rows = request.take<double*>(rowCount);
    double* values = request.take<double>(valueCount);
    linkRows(top, channels, planes, static_cast<std::size_t>(nz));
    linkRows(planes, planeCount, rows, static_cast<std::size_t>(ny));
    linkRows(rows, rowCount, values, static_cast<std::size_t>(nx));
    return top;
}

void freeP3lut(double**** p, int32_t /*nx*/, int32_t /*ny*/, int32_t /*nz*/, int32_t /*nch*/) {
    if (p == nullptr) {
        return;
    }
    std::free(p[0][0][0]);
    std::free(p[0][0]);
    std::free(p[0]);
    std::free(p);
}

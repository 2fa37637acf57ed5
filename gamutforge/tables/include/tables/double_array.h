// DoubleArray: an owned block of doubles whose allocation reports failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace gamutforge {

// An owned block of doubles from malloc. Allocation reports failure instead of
// throwing so that each owner can choose between ending the program (lattice
// storage) and flagging itself as not ready (scratch vectors, curve arrays).
class DoubleArray {
  public:
    DoubleArray() = default;

    // Replaces the block with `count` uninitialised doubles. On failure the
    // array is left empty and false is returned; a zero count also fails.
    bool allocate(std::size_t count) {
        block_.reset();
        size_ = 0;
        if (count == 0 || count > kMaxCount) {
            return false;
        }
        block_.reset(static_cast<double*>(std::malloc(count * sizeof(double))));
        if (!block_) {
            return false;
        }
        size_ = count;
        return true;
    }
    void release() {
        block_.reset();
        size_ = 0;
    }

    double* data() { return block_.get(); }
    const double* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    double& operator[](std::size_t i) { return block_.get()[i]; }
    const double& operator[](std::size_t i) const { return block_.get()[i]; }

  private:
    struct FreeBlock {
        void operator()(double* p) const { std::free(p); }
    };
    // Keeps byte counts representable as ptrdiff_t, which pointer arithmetic needs.
    static constexpr std::size_t kMaxCount = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double);

    std::unique_ptr<double[], FreeBlock> block_;
    std::size_t size_ = 0;
};

// Product of node counts and channels as an element count; 0 when a factor is
// below 1 or the product does not fit, which DoubleArray::allocate refuses.
inline std::size_t latticeCount(std::initializer_list<long long> factors) {
    std::size_t total = 1;
    for (long long f : factors) {
        if (f < 1 || __builtin_mul_overflow(total, static_cast<std::size_t>(f), &total)) {
            return 0;
        }
    }
    return total;
}

}  // namespace gamutforge

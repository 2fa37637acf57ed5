// OwnedArray: a heap array of plain values whose allocation failure ends the process.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/fatal_error.h"

namespace gamutforge {

// A heap array of plain values owned by its holder. Allocation failure ends the
// process through fatalError, like p1lut, so holders never see a missing array.
// Copies are deep.
template <typename T>
class OwnedArray {
    static_assert(std::is_trivially_copyable_v<T>, "OwnedArray holds plain values only");

  public:
    OwnedArray() = default;
    ~OwnedArray() { delete[] data_; }

    OwnedArray(const OwnedArray& other) { copyFrom(other); }
    OwnedArray& operator=(const OwnedArray& other) {
        if (this != &other) {
            copyFrom(other);
        }
        return *this;
    }
    OwnedArray(OwnedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    OwnedArray& operator=(OwnedArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    // Replaces the content by `count` value-initialised (zero) elements.
    void reset(int32_t count) {
        release();
        if (count <= 0) {
            return;
        }
        data_ = new (std::nothrow) T[static_cast<std::size_t>(count)]();
        if (data_ == nullptr) {
            fatalError("Allocation failure in OwnedArray");
        }
        size_ = count;
    }

    void release() {
        delete[] data_;
        data_ = nullptr;
        size_ = 0;
    }

    int32_t size() const { return size_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int32_t i) { return data_[i]; }
    const T& operator[](int32_t i) const { return data_[i]; }

  private:
    void copyFrom(const OwnedArray& other) {
        reset(other.size_);
        if (size_ > 0) {
            std::memcpy(data_, other.data_, sizeof(T) * static_cast<std::size_t>(size_));
        }
    }

    T* data_ = nullptr;
    int32_t size_ = 0;
};

}  // namespace gamutforge

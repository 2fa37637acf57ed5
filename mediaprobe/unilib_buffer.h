// Owner of a buffer returned by the printer library.
#pragma once

#include <QByteArray>

#include "unilib/unilib.h"

namespace mediaprobe {

// A buffer the printer communication library returned; released with
// deleteBuffer when it goes out of scope or on release().
class UnilibBuffer {
  public:
    UnilibBuffer() = default;
    ~UnilibBuffer() { release(); }
    UnilibBuffer(const UnilibBuffer&) = delete;
    UnilibBuffer& operator=(const UnilibBuffer&) = delete;

    char** data() { return &data_; }
    int32_t* length() { return &length_; }
    // The bytes received, without copying; valid until release().
    QByteArray view() const {
        return data_ == nullptr || length_ <= 0 ? QByteArray()
                                                : QByteArray::fromRawData(data_, length_);
    }
    // The bytes received, copied: still valid after release().
    QByteArray copy() const { return QByteArray(view().constData(), view().size()); }
    void release() {
        deleteBuffer(&data_);
        length_ = 0;
    }

  private:
    char* data_ = nullptr;
    int32_t length_ = 0;
};

}  // namespace mediaprobe

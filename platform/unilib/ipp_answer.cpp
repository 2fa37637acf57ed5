// An IPP answer body decoded by libcups.
#include "unilib/ipp_answer.h"

#include <algorithm>
#include <cstring>

namespace unilib {

namespace {

struct Source {
    std::string_view bytes;
};

// libcups reads through a callback; this one hands out the body, then 0 (its end).
ssize_t readFrom(void* source, ipp_uchar_t* buffer, size_t size) {
    auto& from = *static_cast<Source*>(source);
    const std::size_t count = std::min(size, from.bytes.size());
    std::memcpy(buffer, from.bytes.data(), count);
    from.bytes.remove_prefix(count);
    return static_cast<ssize_t>(count);
}

}  // namespace

IppMessage decodeIpp(std::string_view body) {
    IppMessage message(ippNew());
    if (!message) {
        return message;
    }
    Source source{body};
    if (ippReadIO(&source, readFrom, 1, nullptr, message.get()) != IPP_STATE_DATA) {
        message.reset();
    }
    return message;
}

}  // namespace unilib

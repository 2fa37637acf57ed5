// Owner of an IPP message made or decoded by libcups.
#pragma once

#include <cups/ipp.h>

#include <memory>

namespace unilib {

struct IppDeleter {
    void operator()(ipp_t* message) const { ippDelete(message); }
};

// An IPP message made or decoded by libcups, released with ippDelete.
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

}  // namespace unilib

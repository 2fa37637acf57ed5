// An IPP answer body decoded by libcups.
#pragma once

#include <string_view>

#include "unilib/ipp_message.h"

namespace unilib {

// The IPP message an answer's body holds, decoded by libcups; empty when the
// body is not one whole IPP message. Document data after the message's
// attributes (answers carry none) is not looked at.
IppMessage decodeIpp(std::string_view body);

}  // namespace unilib

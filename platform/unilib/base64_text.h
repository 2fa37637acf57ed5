#pragma once

#include <string>
#include <string_view>

namespace unilib {

// Standard Base64 (RFC 4648, with padding) of the bytes, in one line.
std::string base64(std::string_view bytes);

}  // namespace unilib

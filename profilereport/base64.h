#pragma once

#include <string>
#include <string_view>

// Standard Base64 with padding, for data URIs.
std::string base64Encode(std::string_view bytes);

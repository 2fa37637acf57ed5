// Base64 encoding and decoding with padding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Standard Base64 with padding. With a line length, a line feed follows every
// lineLength characters (as mail and SOAP writers break it); 0 gives one line.
std::string encodeBase64(std::string_view bytes, std::size_t lineLength = 0);

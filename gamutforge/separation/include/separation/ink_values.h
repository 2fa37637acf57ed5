// The four ink amounts of a CMYK colour.
#pragma once

#include <array>

namespace gamutforge {

// C, M, Y, K ink amounts, 0 = no ink.
using InkValues = std::array<double, 4>;

}  // namespace gamutforge

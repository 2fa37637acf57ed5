// The integer after a keyword on its line of a measurement file's header.
#pragma once

#include <cstdint>

namespace gamutforge {

class LineStore;

// The integer after `keyword` on its line (the line's second word, 0 when
// there is none), or `missing` when no line starts with the keyword.
int32_t keywordValue(const LineStore& lines, const char* keyword, int32_t missing);

}  // namespace gamutforge

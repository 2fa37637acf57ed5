#pragma once

#include <cstdint>

class LineStore;

// The integer after `keyword` on its line (the line's second word, 0 when
// there is none), or `missing` when no line starts with the keyword.
int32_t keywordValue(const LineStore& lines, const char* keyword, int32_t missing);

// SpanTable: the span definitions of a measurement file, in 16-bit ink units.
#pragma once

#include <array>
#include <cstdint>

namespace gamutforge {

class LineStore;

// The measurement file's span definitions, in 1/65535 units of full ink.
struct SpanTable {
    static constexpr int32_t kMaxSpan = 100;

    // -1 unless all three spans were defined.
    int32_t count1 = -1;
    int32_t count3 = -1;
    int32_t countX = -1;
    std::array<uint16_t, 256> span1 = {};
    std::array<uint16_t, 256> span3 = {};
    std::array<uint16_t, 256> spanX = {};
};

// Reads "DEFINE_NSPAN1/3/X" and "DEFINE_SPAN_1/3/X" from the file's lines.
// The counts are set only when all three spans are complete.
void readSpanTable(const LineStore& lines, SpanTable& spans);

}  // namespace gamutforge

// SpanTable: the span definitions of a measurement file, in 16-bit ink units.
#include "measurement/span_table.h"

#include <cmath>
#include <cstdlib>

#include "base/line_store.h"
#include "keyword_value.h"

namespace gamutforge {

namespace {

// A percentage as a 16-bit ink code. Values outside 0 … 100 (or not numbers
// at all) are pinned to the code range instead of wrapping.
uint16_t spanCode(double percent) {
    const double code = std::floor(percent * 655.35 + 0.5);
    if (!(code > 0.0)) {
        return 0;
    }
    return code >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(code);
}

// The span's count, or -1 when its count or its value line is unusable.
int32_t readSpan(const LineStore& lines, const char* countKey, const char* spanKey,
                 std::array<uint16_t, 256>& span) {
    const int32_t n = keywordValue(lines, countKey, -1);
    if (n < 1 || n > SpanTable::kMaxSpan) {
        return -1;
    }
    const int32_t index = lines.findKeyword(spanKey);
    if (index < 0) {
        return -1;
    }
    const LineStore words(lines.item(index), SplitMode::Words);
    if (words.count() <= n + 1) {
        return -1;
    }
    for (int32_t i = 0; i <= n; ++i) {
        span[static_cast<std::size_t>(i)] = spanCode(std::strtod(words.item(i + 1), nullptr));
    }
    return n;
}

}  // namespace

void readSpanTable(const LineStore& lines, SpanTable& spans) {
    const int32_t n1 = readSpan(lines, "DEFINE_NSPAN1", "DEFINE_SPAN_1", spans.span1);
    const int32_t n3 = readSpan(lines, "DEFINE_NSPAN3", "DEFINE_SPAN_3", spans.span3);
    const int32_t nX = readSpan(lines, "DEFINE_NSPANX", "DEFINE_SPAN_X", spans.spanX);
    if (n1 > 0 && n3 > 0 && nX > 0) {
        spans.count1 = n1;
        spans.count3 = n3;
        spans.countX = nX;
    }
}

}  // namespace gamutforge

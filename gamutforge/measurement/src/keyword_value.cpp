// The integer after a keyword on its line of a measurement file's header.
#include "keyword_value.h"

#include "base/line_store.h"
#include "base/read_int_value.h"

namespace gamutforge {

int32_t keywordValue(const LineStore& lines, const char* keyword, int32_t missing) {
    const int32_t index = lines.findKeyword(keyword);
    if (index < 0) {
        return missing;
    }
    const LineStore words(lines.item(index), SplitMode::Words);
    return words.count() > 1 ? readIntValue(words.item(1)) : 0;
}

}  // namespace gamutforge

#include "measurement/keyword_value.h"

#include "job/line_store.h"
#include "job/read_int_value.h"

int32_t keywordValue(const LineStore& lines, const char* keyword, int32_t missing) {
    const int32_t index = lines.findKeyword(keyword);
    if (index < 0) {
        return missing;
    }
    const LineStore words(lines.item(index), SplitMode::Words);
    return words.count() > 1 ? readIntValue(words.item(1)) : 0;
}

// KEY=value lines: reading a key's integer and appending a line to a parameter text.
#include "base/key_value.h"

#include <cstring>

#include "base/read_int_value.h"

namespace gamutforge {

bool findKeyValue(const LineStore& lines, const char* key, int32_t& value) {
    const int32_t index = lines.findKeyPrefix(key);
    if (index < 0) {
        return false;
    }
    value = readIntValue(lines.item(index) + std::strlen(key));
    return true;
}

void appendKeyLine(std::string& text, const char* key, long value) {
    if (!text.empty()) {
        text += '\n';
    }
    text += key;
    text += std::to_string(value);
}

}  // namespace gamutforge

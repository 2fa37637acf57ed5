// KEY=value lines: reading a key's integer and appending a line to a parameter text.
#pragma once

#include <cstdint>
#include <string>

#include "base/line_store.h"

namespace gamutforge {

// Reads the integer after `key` on the first item that starts with it.
// False, with `value` untouched, when no item carries the key.
bool findKeyValue(const LineStore& lines, const char* key, int32_t& value);

// Appends "KEY=value" to a parameter text, after a line feed unless the text
// is empty: parameter texts never end in a line feed.
void appendKeyLine(std::string& text, const char* key, long value);

}  // namespace gamutforge

// readFileBytes: a whole input file as bytes.
#pragma once

#include <string>

namespace gamutforge {

// Reads a whole file as bytes (no line-end translation) into `bytes`.
// False when the file cannot be opened or read; `bytes` is then empty.
bool readFileBytes(const std::string& path, std::string& bytes);

}  // namespace gamutforge

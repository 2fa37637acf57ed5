// Streaming a whole file into a descriptor.
#pragma once

#include <string>

namespace dao::detail {

// Writes every byte of the file at `path` to `out`. False with errno set when
// the file could not be read or `out` not written.
bool copyFileInto(const std::string& path, int out);

}  // namespace dao::detail

// Writing a whole buffer to a descriptor, short writes and interruptions included.
#pragma once

#include <cstddef>

namespace files {

// Writes all `size` bytes to the descriptor, taking short writes and
// interrupted calls as they come. False with errno set on a real failure.
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace files

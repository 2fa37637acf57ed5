// fatalError: the one way an allocation failure ends the process, with its message.
#pragma once

namespace gamutforge {

// Ends the process after writing `message` and a line feed to standard error.
// Allocation failures take this path so that callers never see a null result.
[[noreturn]] void fatalError(const char* message);

}  // namespace gamutforge

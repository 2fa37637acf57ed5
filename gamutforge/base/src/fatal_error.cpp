// fatalError: the one way an allocation failure ends the process, with its message.
#include "base/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace gamutforge {

void fatalError(const char* message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace gamutforge

#include "fatal_error.h"

#include <cstdio>
#include <cstdlib>

void fatalError(const char* message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

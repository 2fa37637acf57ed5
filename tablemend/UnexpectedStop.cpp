// What tablemend says when an exception it cannot handle stops it.
#include "UnexpectedStop.h"

#include <cstdio>
#include <exception>
#include <new>

namespace tablemend {

void reportUnexpectedStop() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fputs("tablemend: stopped: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tablemend: stopped: %s\n", failure.what());
    } catch (...) {
        std::fputs("tablemend: stopped by an unknown failure\n", stderr);
    }
}

}  // namespace tablemend

// The engine's rule for exceptions: none leaves it; an operation reports one as its error.
#include "CaughtError.h"

#include <exception>
#include <new>

namespace dao::detail {

DaoError caughtError() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return {errors::kOutOfMemory, "Out of memory."};
    } catch (const std::exception& failure) {
        return {errors::kInvalidOperation, failure.what()};
    } catch (...) {
        return {errors::kInvalidOperation, "Invalid operation."};
    }
}

}  // namespace dao::detail

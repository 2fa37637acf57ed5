// contextCounter: the lcms2 context identifiers, one per generated profile.
#include "base/context_counter.h"

#include <cstdint>

namespace gamutforge {

namespace {
int32_t nextContext = 1;
}

cmsContext contextCounter() {
    const int32_t id = nextContext++;
    return reinterpret_cast<cmsContext>(static_cast<intptr_t>(id));
}

}  // namespace gamutforge

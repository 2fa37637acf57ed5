#include "profiles/context_counter.h"

#include <cstdint>

namespace {
int32_t nextContext = 1;
}

cmsContext contextCounter() {
    const int32_t id = nextContext++;
    return reinterpret_cast<cmsContext>(static_cast<intptr_t>(id));
}

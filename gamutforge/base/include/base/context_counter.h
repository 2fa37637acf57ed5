// contextCounter: the lcms2 context identifiers, one per generated profile.
#pragma once

#include <lcms2.h>

namespace gamutforge {

// A new lcms2 context identifier for one profile and the stages and pipelines
// built for it: 1, 2, 3, ... per process. The identifiers are opaque to lcms2,
// which answers one it did not create with its global context, so nothing has
// to be released.
cmsContext contextCounter();

}  // namespace gamutforge

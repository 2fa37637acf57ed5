// The B2A tables of the intermediate profiles, which only make a profile complete.
#pragma once

#include <lcms2.h>

#include <cstdint>

namespace gamutforge {

// A 5-node Lab-to-device table whose `outputs` channels fall from 1 to 0
// along L*, written as B2A1 with B2A0 and B2A2 linked to it.
bool writePlaceholderB2aTables(cmsHPROFILE profile, cmsContext id, int32_t outputs);

}  // namespace gamutforge

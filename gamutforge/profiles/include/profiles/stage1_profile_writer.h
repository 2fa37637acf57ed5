// The first profile of a job: the forward model's Lab table as A2B, with the job's parameter tags.
#pragma once

#include <lcms2.h>

#include <string>

#include "files/atomic_file.h"

namespace gamutforge {

class Grid4D;
struct ProfileParams;
struct SeparationParams;

// What a forward printer model hands to the stage-1 writer.
struct Stage1Source {
    const Grid4D& labTable;  // C, M, Y, K (0..1) to L*, a*, b*
    bool isRgb;
    cmsCIEXYZ paperWhite;
    const ProfileParams& params;
};

// Writes the first profile of a job: the model's Lab table as A2B, a
// placeholder B2A, and the parameter and device-kind tags. A failure to build
// the profile fails with no cause; a failed save tells why.
files::WriteResult writeStage1Profile(const Stage1Source& source, const std::string& path,
                                      const SeparationParams& separationParams);

}  // namespace gamutforge

// BuilderJob: what the profile writers read of the job.
#pragma once

#include <lcms2.h>

#include <string>

namespace gamutforge {

struct ProfileParams;
struct SeparationParams;

// What the stage table builders read from the job: its file names, the kind
// of printer, the parameter records as they stand when a builder runs, and
// the stage's open input profile (the stage-2 profile of stages 3 and 4; may
// be null where no builder reads it). Names follow the job file: folder
// values carry their own trailing separator.
struct BuilderJob {
    std::string tmpPath;
    std::string outputPath;
    std::string outputName;
    std::string outputMcPath;
    std::string outputMcName;
    bool isRgb = false;
    const ProfileParams& profileParams;
    const SeparationParams& separationParams;
    cmsHPROFILE profile = nullptr;
};

}  // namespace gamutforge

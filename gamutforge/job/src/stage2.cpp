// Stage 2: the separated Lab grid, gamut and grey axis, the stage-2 profile and the gamut file.
#include "profiles/builder_job.h"
#include "profiles/stage2_profile_writer.h"
#include "separation/gamut_file.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/three_to_four_transform.h"
#include "stage_grids.h"
#include "stage_runner.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

bool StageRunner::runStage2() {
    checkInputs(2);
    if (input_.kind != InputKind::Profile) {
        return false;
    }
    const bool done = stage2Tables();
    input_.profile.reset();
    return done;
}

bool StageRunner::stage2Tables() {
    const int32_t n = a2bGridSize(input_.profileParams->a2bResolution, input_.isRgb);
    Grid4D labGrid;
    if (!buildLabGrid(input_.profile.get(), n, input_.isRgb, labGrid)) {
        return fail(JobResult::LabGridError);
    }
    ThreeToFourTransform transform;
    if (updateSeparation_) {
        if (!transform.configureTransform(labGrid, *input_.separationParams, input_.isRgb) ||
            !transform.buildSeparation() ||
            !transform.writeTransformFile(separationFilePath(job_))) {
            return fail(JobResult::Stage2SeparationError);
        }
    } else if (!transform.loadTransformFile(separationFilePath(job_))) {
        return fail(JobResult::Stage2SeparationError);
    }
    Grid3D separatedLab;
    if (!buildSeparatedLabGrid(transform, labGrid, n, input_.isRgb,
                               input_.profileParams->interpolation, separatedLab)) {
        return fail(JobResult::LabGridError);
    }
    GamutModel gamut(false);
    GreyAxis greyAxis;
    if (!buildGamutAndGreyAxis(separatedLab, *input_.profileParams, *input_.separationParams,
                               input_.isRgb, gamut, greyAxis)) {
        return fail(JobResult::GamutError);
    }
    if (!saved(writeStage2Profile(builderJob(), separatedLab, transform, greyAxis,
                                  input_.profile.get()),
               JobResult::SaveStage2Profile)) {
        return false;
    }
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(input_.profile.get(), cmsSigMediaWhitePointTag));
    const ColourTriple white =
        wtpt != nullptr ? ColourTriple{wtpt->X, wtpt->Y, wtpt->Z} : kD50White;
    files::WriteResult write;
    switch (writeGamutFile(gamut, white, gamutFilePath(job_), &write)) {
        case GamutFileResult::NoMemory:
            return fail(JobResult::GamutFileMemory);
        case GamutFileResult::NotWritten:
            return fail(JobResult::GamutFileWrite, files::describeFailure(write));
        case GamutFileResult::Written:
            break;
    }
    return true;
}

}  // namespace gamutforge

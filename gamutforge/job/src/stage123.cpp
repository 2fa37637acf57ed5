// Stage 123: the work of stages 1 to 3 in memory, with progress lines.
#include <cstdio>

#include "forward_model.h"
#include "profiles/a2b_tables.h"
#include "profiles/builder_job.h"
#include "profiles/final_profile_writer.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/inverse_table.h"
#include "separation/three_to_four_transform.h"
#include "stage_grids.h"
#include "stage_runner.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace {

void progress(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void StageRunner::runStage123() {
    checkInputs(1);
    if (input_.kind == InputKind::None) {
        return;
    }
    fillSeparationDefaults();
    stage123Tables();
    releaseInput();
}

// Stages 1 to 3 in memory: no intermediate file is written.
bool StageRunner::stage123Tables() {
    progress("%10");
    ThreeToFourTransform transform;
    ForwardModel model(input_);
    if (!model.valid()) {
        return fail(JobResult::PrinterModelError);
    }
    if (!model.configureSeparation(transform, *input_.separationParams, input_.isRgb)) {
        return fail(JobResult::SeparationError);
    }
    const cmsCIEXYZ paper = model.paperWhiteXyz();
    const ColourTriple white = {paper.X, paper.Y, paper.Z};

    progress("%20");
    if (!transform.buildSeparation()) {
        return fail(JobResult::SeparationError);
    }
    input_.separationParams->copyParamsFrom(transform.outputParams());

    progress("%30");
    const int32_t n = a2bGridSize(input_.profileParams->a2bResolution, input_.isRgb);
    Grid3D separatedLab;
    if (!buildSeparatedLabGrid(transform, model.labTable(), n, input_.isRgb,
                               input_.profileParams->interpolation, separatedLab)) {
        return fail(JobResult::LabGridError);
    }

    progress("%40");
    {
        GamutModel gamut(false);
        GreyAxis greyAxis;
        if (!buildGamutAndGreyAxis(separatedLab, *input_.profileParams, *input_.separationParams,
                                   input_.isRgb, gamut, greyAxis)) {
            return fail(JobResult::GamutError);
        }
    }

    progress("%60");
    const auto inverse = std::make_unique<InverseTable>();
    const int32_t errorCode = inverse->build(separatedLab, white, *input_.profileParams, stdout);
    if (errorCode != 0) {
        return failInverse(errorCode);
    }

    progress("%70");
    Grid4D a2b0;
    Grid4D a2b2;
    if (!makeScaledA2BTables(*inverse, model.labTable(), a2b0, a2b2)) {
        return fail(JobResult::MakeScaledA2BTablesInMemory);
    }
    if (!saved(writeFinalProfileStage123(builderJob(), inverseTablesOf(*inverse),
                                         {a2b0, model.labTable(), a2b2}, paper, transform),
               JobResult::SaveFinalProfile)) {
        return false;
    }
    progress("%100");
    return true;
}

}  // namespace gamutforge

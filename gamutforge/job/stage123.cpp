#include <cstdio>

#include "job/forward_model.h"
#include "job/profile_job.h"
#include "job/stage_grids.h"
#include "profiles/a2b_tables.h"
#include "profiles/builder_job.h"
#include "profiles/final_profile_writer.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/inverse_table.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace {

void progress(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void ProfileJob::runStage123() {
    checkInputs(1);
    if (inputKind == InputKind::None) {
        return;
    }
    fillSeparationDefaults();
    stage123Tables();
    releaseInput();
}

// Stages 1 to 3 in memory: no intermediate file is written.
bool ProfileJob::stage123Tables() {
    progress("%10");
    ThreeToFourTransform transform;
    ForwardModel model(*this);
    if (!model.valid()) {
        return fail(12, "_stage1_handler: printer model error.");
    }
    if (!transform.configureTransform(model.labTable(), *separationParams, isRgb)) {
        return fail(13, "_stage1_handler: separation error.");
    }
    const cmsCIEXYZ paper = model.paperWhiteXyz();
    const ColourTriple white = {paper.X, paper.Y, paper.Z};

    progress("%20");
    if (!transform.buildSeparation()) {
        return fail(13, "_stage1_handler: separation error.");
    }
    separationParams->copyParamsFrom(transform.outputParams());

    progress("%30");
    const int32_t n = a2bGridSize(profileParams->a2bResolution, isRgb);
    Grid3D separatedLab;
    if (!buildSeparatedLabGrid(transform, model.labTable(), n, isRgb, profileParams->interpolation,
                               separatedLab)) {
        return fail(23, "_stage2_handler: lab grid error.");
    }

    progress("%40");
    {
        GamutModel gamut(false);
        GreyAxis greyAxis;
        if (!buildGamutAndGreyAxis(separatedLab, *profileParams, *separationParams, isRgb, gamut,
                                   greyAxis)) {
            return fail(25, "_stage2_handler: gamut error.");
        }
    }

    progress("%60");
    const auto inverse = std::make_unique<InverseTable>();
    const int32_t errorCode = inverse->build(separatedLab, white, *profileParams, stdout);
    if (errorCode != 0) {
        return failInverse(errorCode);
    }

    progress("%70");
    Grid4D a2b0;
    Grid4D a2b2;
    if (!makeScaledA2BTables(*inverse, model.labTable(), a2b0, a2b2)) {
        return fail(304, "_stage3_handler: make_A2Bs_stage3.");
    }
    if (!writeFinalProfileStage123(builderJob(), inverseTablesOf(*inverse),
                                   {a2b0, model.labTable(), a2b2}, paper, transform)) {
        return fail(305, "_stage3_handler: save_profile.");
    }
    progress("%100");
    return true;
}

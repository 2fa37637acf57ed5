#include "job/profile_job.h"
#include "job/stage_files.h"
#include "job/stage_grids.h"
#include "profiles/builder_job.h"
#include "profiles/stage2_profile_writer.h"
#include "separation/gamut_file.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

BuilderJob ProfileJob::builderJob() const {
    return BuilderJob{tmpPath, outputPath,     outputName,        outputMcPath, outputMcName,
                      isRgb,   *profileParams, *separationParams, profile.get()};
}

bool ProfileJob::runStage2() {
    checkInputs(2);
    if (inputKind != InputKind::Profile) {
        return false;
    }
    const bool done = stage2Tables();
    profile.reset();
    return done;
}

bool ProfileJob::stage2Tables() {
    const int32_t n = a2bGridSize(profileParams->a2bResolution, isRgb);
    Grid4D labGrid;
    if (!buildLabGrid(profile.get(), n, isRgb, labGrid)) {
        return fail(23, "_stage2_handler: lab grid error.");
    }
    ThreeToFourTransform transform;
    if (updateSeparation) {
        if (!transform.configureTransform(labGrid, *separationParams, isRgb) ||
            !transform.buildSeparation() ||
            !transform.writeTransformFile(separationFilePath(*this))) {
            return fail(24, "_stage2_handler: separation error.");
        }
    } else if (!transform.loadTransformFile(separationFilePath(*this))) {
        return fail(24, "_stage2_handler: separation error.");
    }
    Grid3D separatedLab;
    if (!buildSeparatedLabGrid(transform, labGrid, n, isRgb, profileParams->interpolation,
                               separatedLab)) {
        return fail(23, "_stage2_handler: lab grid error.");
    }
    GamutModel gamut(false);
    GreyAxis greyAxis;
    if (!buildGamutAndGreyAxis(separatedLab, *profileParams, *separationParams, isRgb, gamut,
                               greyAxis)) {
        return fail(25, "_stage2_handler: gamut error.");
    }
    if (!writeStage2Profile(builderJob(), separatedLab, transform, greyAxis, profile.get())) {
        return fail(26, "_stage2_handler: save profile.");
    }
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    const ColourTriple white =
        wtpt != nullptr ? ColourTriple{wtpt->X, wtpt->Y, wtpt->Z} : kD50White;
    const int32_t gamutResult = writeGamutFile(gamut, white, gamutFilePath(*this));
    if (gamutResult != 0) {
        return fail(gamutResult, gamutFileMessage(gamutResult));
    }
    return true;
}

#include "job/forward_model.h"
#include "job/profile_job.h"
#include "job/stage_files.h"
#include "measurement/measurement_set.h"
#include "profiles/stage1_profile_writer.h"
#include "separation/three_to_four_transform.h"

void ProfileJob::fillSeparationDefaults() {
    if (separationParams->interpolation < 0 && profileParams->interpolation >= 0) {
        separationParams->interpolation = profileParams->interpolation;
    }
    if (separationParams->smoothing < 0 && profileParams->smoothing >= 0) {
        separationParams->smoothing = profileParams->smoothing;
    }
}

bool ProfileJob::runStage1() {
    checkInputs(1);
    if (inputKind == InputKind::None) {
        return false;
    }
    updateSeparation = true;
    fillSeparationDefaults();

    ThreeToFourTransform transform;
    ForwardModel model(*this);
    if (!model.valid()) {
        return fail(12, "_stage1_handler: printer model error.");
    }
    if (!transform.configureTransform(model.labTable(), *separationParams, isRgb) ||
        !transform.buildSeparation()) {
        return fail(13, "_stage1_handler: separation error.");
    }
    if (!transform.writeTransformFile(separationFilePath(*this))) {
        return fail(14, "_stage1_handler: save separation file.");
    }
    if (!writeStage1Profile(model.stage1Source(), stage1ProfilePath(*this),
                            transform.outputParams())) {
        return fail(15, "_stage1_handler: save profile.");
    }
    releaseInput();
    return true;
}

void ProfileJob::releaseInput() {
    measurements.reset();
    profile.reset();
}

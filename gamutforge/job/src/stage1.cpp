// Stage 1: the printer model, the separation and its device link, and the stage-1 profile.
#include "forward_model.h"
#include "measurement/measurement_set.h"
#include "profiles/stage1_profile_writer.h"
#include "separation/three_to_four_transform.h"
#include "stage_runner.h"

namespace gamutforge {

bool StageRunner::runStage1() {
    checkInputs(1);
    if (input_.kind == InputKind::None) {
        return false;
    }
    // A stage 2 chained after this one recomputes the separation file.
    updateSeparation_ = true;
    fillSeparationDefaults();

    ThreeToFourTransform transform;
    ForwardModel model(input_);
    if (!model.valid()) {
        return fail(JobResult::PrinterModelError);
    }
    if (!model.configureSeparation(transform, *input_.separationParams, input_.isRgb) ||
        !transform.buildSeparation()) {
        return fail(JobResult::SeparationError);
    }
    if (!saved(transform.writeTransformFile(separationFilePath(job_)),
               JobResult::SaveSeparationFile) ||
        !saved(writeStage1Profile(model.stage1Source(), stage1ProfilePath(job_),
                                  transform.outputParams()),
               JobResult::SaveStage1Profile)) {
        return false;
    }
    releaseInput();
    return true;
}

}  // namespace gamutforge

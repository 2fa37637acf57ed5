// Runs the stage a job file names: the dispatch, and what every stage shares.
#include "stage_runner.h"

#include "measurement/measurement_set.h"
#include "profiles/builder_job.h"

namespace gamutforge {

StageInput::StageInput() = default;
StageInput::~StageInput() = default;

StageRunner::StageRunner(const JobFile& job) : job_(job), updateSeparation_(job.updateSeparation) {}

JobOutcome StageRunner::run() {
    switch (job_.stage) {
        case 1:
            if (runStage1() && input_.isRgb) {
                runStage2();
            }
            break;
        case 2:
            runStage2();
            break;
        case 3:
            runStage3();
            break;
        case 4:
            runStage4();
            break;
        case 123:
            runStage123();
            break;
        default:
            fail(JobResult::UnknownStage);
            break;
    }
    return outcome_;
}

bool StageRunner::fail(JobResult result, std::string cause) {
    outcome_.result = result;
    outcome_.cause = std::move(cause);
    return false;
}

bool StageRunner::saved(const files::WriteResult& write, JobResult failure) {
    return write.ok || fail(failure, files::describeFailure(write));
}

bool StageRunner::failInverse(int32_t errorCode) {
    switch (errorCode) {
        case 2:
            return fail(JobResult::InverseError2);
        case 3:
            return fail(JobResult::InverseError3);
        case 4:
            return fail(JobResult::InverseError4);
        default:
            outcome_.inverseError = errorCode;
            return fail(JobResult::InverseErrorOther);
    }
}

void StageRunner::fillSeparationDefaults() {
    SeparationParams& separation = *input_.separationParams;
    const ProfileParams& profile = *input_.profileParams;
    if (separation.interpolation < 0 && profile.interpolation >= 0) {
        separation.interpolation = profile.interpolation;
    }
    if (separation.smoothing < 0 && profile.smoothing >= 0) {
        separation.smoothing = profile.smoothing;
    }
}

void StageRunner::releaseInput() {
    input_.measurements.reset();
    input_.profile.reset();
}

BuilderJob StageRunner::builderJob() const {
    return BuilderJob{job_.tmpPath,          job_.outputPath,          job_.outputName,
                      job_.outputMcPath,     job_.outputMcName,        input_.isRgb,
                      *input_.profileParams, *input_.separationParams, input_.profile.get()};
}

}  // namespace gamutforge

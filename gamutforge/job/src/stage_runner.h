// Runs the stage a job file names: the input checks, stages 1, 2, 3, 4 and 123, and their result.
#pragma once

#include <cstdint>
#include <memory>

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "files/atomic_file.h"
#include "job/job_file.h"
#include "job/result_codes.h"

namespace gamutforge {

struct BuilderJob;
struct FinalTables;
struct MeasurementSet;
struct StageProfileCheck;

enum class InputKind : int32_t {
    None = -1,
    Measurements = 0,
    Profile = 1,
};

// What a stage's input check found and what the stage works from: the kind of
// input and printer, the parameter records and the open input. The stage
// releases what it no longer needs.
struct StageInput {
    StageInput();
    ~StageInput();

    InputKind kind = InputKind::None;
    bool isRgb = false;
    std::unique_ptr<ProfileParams> profileParams;
    std::unique_ptr<SeparationParams> separationParams;
    std::unique_ptr<MeasurementSet> measurements;
    ProfileHandle profile;
};

class StageRunner {
  public:
    explicit StageRunner(const JobFile& job);
    StageRunner(const StageRunner&) = delete;
    StageRunner& operator=(const StageRunner&) = delete;

    // Runs the stage the job file names, stage 2 after a successful stage 1
    // of an RGB printer; Done, or the first failure.
    JobOutcome run();

  private:
    bool runStage1();
    bool runStage2();
    void runStage3();
    void runStage4();
    void runStage123();

    // The input checks: 1 for stages 1 and 123, 2 for stage 2, 3 for stages
    // 3 and 4. A failed check leaves the input's kind at None.
    void checkInputs(int32_t which);
    void checkStageInput();
    void checkStageProfile(const StageProfileCheck& check);
    // Separation settings the parameter files left open follow the profile settings.
    void fillSeparationDefaults();
    void releaseInput();
    // What the table builders read of the job, as it stands now.
    BuilderJob builderJob() const;
    bool stage2Tables();
    bool stage123Tables();
    // Stages 3 and 4 up to the final profile's tables.
    bool buildFinalTables(FinalTables& tables);

    // Records a failure; false, for the stage to return.
    bool fail(JobResult result, std::string cause = {});
    // True when the write succeeded; otherwise records `failure` with the
    // write's cause line.
    bool saved(const files::WriteResult& write, JobResult failure);
    // The result for an inverse table that could not be built.
    bool failInverse(int32_t errorCode);

    const JobFile& job_;
    bool updateSeparation_;
    StageInput input_;
    JobOutcome outcome_;
};

}  // namespace gamutforge

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "job/profile_params.h"
#include "profiles/lcms_handles.h"
#include "separation/separation_params.h"

struct BuilderJob;
struct FinalTables;
struct MeasurementSet;
struct StageProfileCheck;

enum class InputKind : int32_t {
    None = -1,
    Measurements = 0,
    Profile = 1,
};

// One run of the program: constructing the job reads its job file, runs the
// stage it names and prints the one result line.
class ProfileJob {
  public:
    explicit ProfileJob(const std::string& jobFilePath);
    // A job that runs nothing: for reading a job file on its own.
    ProfileJob() = default;
    ~ProfileJob();
    ProfileJob(const ProfileJob&) = delete;
    ProfileJob& operator=(const ProfileJob&) = delete;

    // Fills the job from the file: 0, or 100..107 when it cannot be used.
    int32_t readJobFile(const std::string& path);
    // The same for a job file's bytes; the text ends at its first NUL byte.
    int32_t readJobText(const std::string& bytes);

    int32_t stage = 0;
    int32_t resultCode = 0;  // the process exit status
    bool updateSeparation = false;
    std::string inputPath = "-";
    std::string inputName = "-";
    std::string inputMcPath = "-";
    std::string inputMcName = "-";
    std::string inputLinkPath = "-";
    std::string inputLinkName = "-";
    std::string outputPath = "-";
    std::string outputName = "-";
    std::string outputMcPath = "-";
    std::string outputMcName = "-";
    std::string tmpPath = "-";
    std::string iccPath = "-";
    std::string profileParamPath = "-";
    std::string cmykParamPath = "-";
    std::string message = "done.";  // the result line
    InputKind inputKind = InputKind::None;
    bool isRgb = false;
    std::unique_ptr<ProfileParams> profileParams;
    std::unique_ptr<SeparationParams> separationParams;
    std::unique_ptr<MeasurementSet> measurements;
    ProfileHandle profile;

    // The stages; each leaves its code and text in the job when it fails.
    bool runStage1();
    bool runStage2();
    void runStage3();
    void runStage4();
    void runStage123();

    // The input checks of the stages: 1 for stages 1 and 123, 2 for stage 2,
    // 3 for stages 3 and 4. A failed check leaves inputKind at None.
    void checkInputs(int32_t which);

  private:
    void run(const std::string& jobFilePath);
    // Records a failure in the job; false, for the stage to return.
    bool fail(int32_t code, const char* text);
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
    // The job's code and text for an inverse table that could not be built.
    bool failInverse(int32_t errorCode);
};

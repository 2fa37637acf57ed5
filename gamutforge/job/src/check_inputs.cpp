// The input checks of the stages: what each stage opens, and the parameter records it starts from.
#include <cstring>

#include "base/private_tags.h"
#include "measurement/measurement_set.h"
#include "measurement/read_measurement_file.h"
#include "stage_runner.h"

namespace gamutforge {

// What differs between the checks of the stage-1 and the stage-2 profile.
struct StageProfileCheck {
    std::string (*path)(const JobFile& job);
    JobResult wrongSpace;
    JobResult inputError;
    JobResult paramsUnset;
    // Stage 2 prefers the job's parameter files to the profile's tags.
    bool readParamFiles;
};

namespace {

const StageProfileCheck kCheck2 = {&stage1ProfilePath, JobResult::Stage1WrongColourSpace,
                                   JobResult::Stage1FileError, JobResult::Stage1ParamsUnset, true};
const StageProfileCheck kCheck3 = {&stage2ProfilePath, JobResult::Stage2WrongColourSpace,
                                   JobResult::Stage2FileError, JobResult::Stage2ParamsUnset, false};

}  // namespace

void StageRunner::checkInputs(int32_t which) {
    if (which == 1) {
        checkStageInput();
    } else {
        checkStageProfile(which == 2 ? kCheck2 : kCheck3);
    }
}

void StageRunner::checkStageInput() {
    StageInput& in = input_;
    in.kind = InputKind::None;
    const std::string path = job_.inputPath + job_.inputName;
    in.profile.reset(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (in.profile) {
        // Compared as a number: a header may name no colour space lcms2 knows.
        const auto space = static_cast<uint32_t>(cmsGetColorSpace(in.profile.get()));
        if (space != cmsSigRgbData && space != cmsSigCmykData) {
            fail(JobResult::InputWrongColourSpace);
            return;
        }
        in.isRgb = space == cmsSigRgbData;
        in.kind = InputKind::Profile;
    } else {
        in.measurements = readMeasurementFile(path.c_str());
        const char* space = in.measurements ? in.measurements->fieldTable().deviceSpace : "";
        if (!in.measurements || !in.measurements->loaded ||
            (std::strcmp(space, "CMYK") != 0 && std::strcmp(space, "RGB") != 0)) {
            in.measurements.reset();
            fail(JobResult::InputFileError);
            return;
        }
        in.isRgb = std::strcmp(space, "RGB") == 0;
        in.kind = InputKind::Measurements;
    }
    in.profileParams = std::make_unique<ProfileParams>();
    if (job_.profileParamPath != "-") {
        in.profileParams->readProfileParamFile(job_.profileParamPath);
    }
    in.separationParams = std::make_unique<SeparationParams>();
    in.separationParams->setPrinterDefaults(in.isRgb);
    if (job_.cmykParamPath != "-") {
        in.separationParams->readSeparationParamFile(job_.cmykParamPath);
    }
}

void StageRunner::checkStageProfile(const StageProfileCheck& check) {
    StageInput& in = input_;
    in.kind = InputKind::None;
    const std::string path = check.path(job_);
    in.profile.reset(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (!in.profile) {
        fail(check.inputError);
        return;
    }
    const int kind = readDeviceKindTag(in.profile.get());
    if (kind != 0 && kind != 1) {
        in.profile.reset();
        fail(check.wrongSpace);
        return;
    }
    in.isRgb = kind == 0;
    in.kind = InputKind::Profile;

    in.profileParams = std::make_unique<ProfileParams>();
    if (!check.readParamFiles || job_.profileParamPath == "-" ||
        !in.profileParams->readProfileParamFile(job_.profileParamPath)) {
        readProfileParamsTag(in.profile.get(), *in.profileParams);
    }

    in.separationParams = std::make_unique<SeparationParams>();
    in.separationParams->setPrinterDefaults(in.isRgb);
    SeparationParams fromFile;
    fromFile.setPrinterDefaults(in.isRgb);
    if (check.readParamFiles && job_.cmykParamPath != "-" &&
        fromFile.readSeparationParamFile(job_.cmykParamPath) && fromFile.isComplete()) {
        in.separationParams->copyParamsFrom(fromFile);
    } else {
        readSeparationParamsTag(in.profile.get(), *in.separationParams);
    }
    if (!in.separationParams->isComplete()) {
        in.kind = InputKind::None;
        in.profile.reset();
        fail(check.paramsUnset);
    }
}

}  // namespace gamutforge

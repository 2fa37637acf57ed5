// The input checks of the stages: what each stage opens, and the parameter records it starts from.
#include <cstdio>
#include <cstring>

#include "base/input_file.h"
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

// A parameter file that is there but cannot be read is left out as a missing
// one always was; the operator is told, on the error stream, which callers
// that read the result line never see.
void warnIgnored(std::string& reason) {
    if (!reason.empty()) {
        std::fprintf(stderr, "gamutforge: parameter file ignored: %s\n", reason.c_str());
        reason.clear();
    }
}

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
    // One read serves both kinds of input: a profile first, else a chart.
    const files::ReadResult read = files::readRegularFile(path, kProfileLimit);
    if (!read) {
        fail(JobResult::InputFileError, read.message);
        return;
    }
    in.profile = openProfileBytes(read.bytes, path).profile;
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
        if (read.bytes.size() > kChartLimit) {
            fail(JobResult::InputFileError,
                 path + " is no ICC profile, and larger than " + std::to_string(kChartLimit >> 20) +
                     " MiB, the most gamutforge reads of a chart");
            return;
        }
        in.measurements = readMeasurementText(read.bytes.data(), read.bytes.size());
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
    std::string ignored;
    if (job_.profileParamPath != "-") {
        in.profileParams->readProfileParamFile(job_.profileParamPath, &ignored);
        warnIgnored(ignored);
    }
    in.separationParams = std::make_unique<SeparationParams>();
    in.separationParams->setPrinterDefaults(in.isRgb);
    if (job_.cmykParamPath != "-") {
        in.separationParams->readSeparationParamFile(job_.cmykParamPath, &ignored);
        warnIgnored(ignored);
    }
}

void StageRunner::checkStageProfile(const StageProfileCheck& check) {
    StageInput& in = input_;
    in.kind = InputKind::None;
    const std::string path = check.path(job_);
    OpenedProfile opened = openProfileFile(path);
    if (!opened) {
        fail(check.inputError, opened.why);
        return;
    }
    in.profile = std::move(opened.profile);
    const int kind = readDeviceKindTag(in.profile.get());
    if (kind != 0 && kind != 1) {
        in.profile.reset();
        fail(check.wrongSpace);
        return;
    }
    in.isRgb = kind == 0;
    in.kind = InputKind::Profile;

    in.profileParams = std::make_unique<ProfileParams>();
    std::string ignored;
    if (!check.readParamFiles || job_.profileParamPath == "-" ||
        !in.profileParams->readProfileParamFile(job_.profileParamPath, &ignored)) {
        readProfileParamsTag(in.profile.get(), *in.profileParams);
    }
    warnIgnored(ignored);

    in.separationParams = std::make_unique<SeparationParams>();
    in.separationParams->setPrinterDefaults(in.isRgb);
    SeparationParams fromFile;
    fromFile.setPrinterDefaults(in.isRgb);
    if (check.readParamFiles && job_.cmykParamPath != "-" &&
        fromFile.readSeparationParamFile(job_.cmykParamPath, &ignored) && fromFile.isComplete()) {
        in.separationParams->copyParamsFrom(fromFile);
    } else {
        readSeparationParamsTag(in.profile.get(), *in.separationParams);
    }
    warnIgnored(ignored);
    if (!in.separationParams->isComplete()) {
        in.kind = InputKind::None;
        in.profile.reset();
        fail(check.paramsUnset);
    }
}

}  // namespace gamutforge

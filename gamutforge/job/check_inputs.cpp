#include <cstring>

#include "job/profile_job.h"
#include "measurement/measurement_set.h"
#include "measurement/read_measurement_file.h"
#include "profiles/private_tags.h"

// What differs between the checks of the stage-1 and the stage-2 profile.
struct StageProfileCheck {
    const char* suffix;
    int32_t wrongSpace;
    const char* wrongSpaceText;
    int32_t inputError;
    const char* inputErrorText;
    int32_t paramsUnset;
    const char* paramsUnsetText;
    bool readParamFiles;
};

namespace {

const StageProfileCheck kCheck2 = {".001.icm",
                                   20,
                                   "_check_inputs_2: wrong colorspace.",
                                   21,
                                   "_check_inputs_2: input file error.",
                                   22,
                                   "_check_inputs_2: cmyk params unset.",
                                   true};
const StageProfileCheck kCheck3 = {".002.icm",
                                   30,
                                   "_check_inputs_3: wrong colorspace.",
                                   31,
                                   "_check_inputs_3: input file error.",
                                   32,
                                   "_check_inputs_3: cmyk params unset.",
                                   false};

}  // namespace

void ProfileJob::checkInputs(int32_t which) {
    if (which == 1) {
        checkStageInput();
    } else {
        checkStageProfile(which == 2 ? kCheck2 : kCheck3);
    }
}

void ProfileJob::checkStageInput() {
    inputKind = InputKind::None;
    const std::string path = inputPath + inputName;
    profile.reset(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (profile) {
        // Compared as a number: a header may name no colour space lcms2 knows.
        const auto space = static_cast<uint32_t>(cmsGetColorSpace(profile.get()));
        if (space != cmsSigRgbData && space != cmsSigCmykData) {
            fail(10, "_check_inputs_1: wrong colorspace.");
            return;
        }
        isRgb = space == cmsSigRgbData;
        inputKind = InputKind::Profile;
    } else {
        measurements = readMeasurementFile(path.c_str());
        const char* space = measurements ? measurements->fieldTable().deviceSpace : "";
        if (!measurements || !measurements->loaded ||
            (std::strcmp(space, "CMYK") != 0 && std::strcmp(space, "RGB") != 0)) {
            measurements.reset();
            fail(11, "_check_inputs_1: input file error.");
            return;
        }
        isRgb = std::strcmp(space, "RGB") == 0;
        inputKind = InputKind::Measurements;
    }
    profileParams = std::make_unique<ProfileParams>();
    if (profileParamPath != "-") {
        profileParams->readProfileParamFile(profileParamPath);
    }
    separationParams = std::make_unique<SeparationParams>();
    separationParams->setPrinterDefaults(isRgb);
    if (cmykParamPath != "-") {
        separationParams->readSeparationParamFile(cmykParamPath);
    }
}

void ProfileJob::checkStageProfile(const StageProfileCheck& check) {
    inputKind = InputKind::None;
    const std::string path = tmpPath + outputName + check.suffix;
    profile.reset(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (!profile) {
        fail(check.inputError, check.inputErrorText);
        return;
    }
    const int kind = readDeviceKindTag(profile.get());
    if (kind != 0 && kind != 1) {
        profile.reset();
        fail(check.wrongSpace, check.wrongSpaceText);
        return;
    }
    isRgb = kind == 0;
    inputKind = InputKind::Profile;

    profileParams = std::make_unique<ProfileParams>();
    if (!check.readParamFiles || profileParamPath == "-" ||
        !profileParams->readProfileParamFile(profileParamPath)) {
        readProfileParamsTag(profile.get(), *profileParams);
    }

    separationParams = std::make_unique<SeparationParams>();
    separationParams->setPrinterDefaults(isRgb);
    SeparationParams fromFile;
    fromFile.setPrinterDefaults(isRgb);
    if (check.readParamFiles && cmykParamPath != "-" &&
        fromFile.readSeparationParamFile(cmykParamPath) && fromFile.isComplete()) {
        separationParams->copyParamsFrom(fromFile);
    } else {
        readSeparationParamsTag(profile.get(), *separationParams);
    }
    if (!separationParams->isComplete()) {
        inputKind = InputKind::None;
        profile.reset();
        fail(check.paramsUnset, check.paramsUnsetText);
    }
}

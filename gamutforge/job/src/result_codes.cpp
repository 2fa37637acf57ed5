// gamutforge's result codes: the one table of code, result line and meaning.
#include "job/result_codes.h"

#include <array>

namespace gamutforge {

namespace {

using enum JobResult;

constexpr const char* kConfigError = "error in configuration file.";

constexpr std::array kTable = {
    ResultCodeRow{Done, 0, "done.", "success"},
    ResultCodeRow{WrongArguments, -1, "wrong number of arguments.", "no job-file argument"},
    ResultCodeRow{UnknownStage, -1, "Unknown Error.", "STAGE= is positive but names no stage"},
    ResultCodeRow{FileError, 100, "file error.",
                  "the job file cannot be read, or is 0 or 1 byte long"},
    ResultCodeRow{NoStage, 101, kConfigError, "STAGE= missing or not a positive number"},
    ResultCodeRow{NoInputPath, 102, kConfigError, "INPUT_PATH= missing"},
    ResultCodeRow{NoInputName, 103, kConfigError, "INPUT_NAME= missing"},
    ResultCodeRow{NoOutputPath, 104, kConfigError, "OUTPUT_PATH= missing"},
    ResultCodeRow{NoOutputName, 105, kConfigError, "OUTPUT_NAME= missing"},
    ResultCodeRow{NoTmpPath, 106, kConfigError, "TMP_PATH= missing"},
    ResultCodeRow{NoIccPath, 107, kConfigError, "ICC_PATH= missing"},
    ResultCodeRow{InputWrongColourSpace, 10, "_check_inputs_1: wrong colorspace.",
                  "the input profile is neither RGB nor CMYK"},
    ResultCodeRow{InputFileError, 11, "_check_inputs_1: input file error.",
                  "the input is neither a profile nor a loadable CMYK or RGB measurement file"},
    ResultCodeRow{PrinterModelError, 12, "_stage1_handler: printer model error.",
                  "no printer model could be built from the input"},
    ResultCodeRow{SeparationError, 13, "_stage1_handler: separation error.",
                  "the separation (black generation) failed"},
    ResultCodeRow{SaveSeparationFile, 14, "_stage1_handler: save separation file.",
                  "the separation device link could not be written"},
    ResultCodeRow{SaveStage1Profile, 15, "_stage1_handler: save profile.",
                  "the stage-1 profile could not be written"},
    ResultCodeRow{Stage1WrongColourSpace, 20, "_check_inputs_2: wrong colorspace.",
                  "the stage-1 profile names no RGB or CMYK printer"},
    ResultCodeRow{Stage1FileError, 21, "_check_inputs_2: input file error.",
                  "the stage-1 profile cannot be opened"},
    ResultCodeRow{Stage1ParamsUnset, 22, "_check_inputs_2: cmyk params unset.",
                  "no complete separation parameters from the file or the stage-1 profile"},
    ResultCodeRow{LabGridError, 23, "_stage2_handler: lab grid error.",
                  "the Lab grids could not be built"},
    ResultCodeRow{Stage2SeparationError, 24, "_stage2_handler: separation error.",
                  "the separation could not be recomputed or loaded"},
    ResultCodeRow{GamutError, 25, "_stage2_handler: gamut error.",
                  "the gamut or the grey axis could not be built"},
    ResultCodeRow{SaveStage2Profile, 26, "_stage2_handler: save profile.",
                  "the stage-2 profile could not be written"},
    ResultCodeRow{Stage2WrongColourSpace, 30, "_check_inputs_3: wrong colorspace.",
                  "the stage-2 profile names no RGB or CMYK printer"},
    ResultCodeRow{Stage2FileError, 31, "_check_inputs_3: input file error.",
                  "the stage-2 profile cannot be opened"},
    ResultCodeRow{Stage2ParamsUnset, 32, "_check_inputs_3: cmyk params unset.",
                  "the stage-2 profile lacks complete separation parameters"},
    ResultCodeRow{LoadB2aInputTable, 301, "_stage3_handler: load b2a input table.",
                  "the stage-2 profile's table cannot be read"},
    ResultCodeRow{WhitePointMissing, 302, "_stage3_handler: media white point missing.",
                  "the stage-2 profile has no media white point"},
    ResultCodeRow{MakeA2B1Table, 303, "_stage3_handler: make_A2B1_stage3.",
                  "the device-to-Lab table could not be made"},
    ResultCodeRow{MakeScaledA2BTables, 304, "_stage3_handler: make_A2B02_stage3.",
                  "stages 3 and 4: the perceptual and saturation tables could not be made"},
    ResultCodeRow{MakeScaledA2BTablesInMemory, 304, "_stage3_handler: make_A2Bs_stage3.",
                  "stage 123: the perceptual and saturation tables could not be made"},
    ResultCodeRow{SaveFinalProfile, 305, "_stage3_handler: save_profile.",
                  "the final profile could not be written"},
    ResultCodeRow{GamutFileMemory, 501, "_write_gamut: memory allocation error.",
                  "the gamut file could not be prepared"},
    ResultCodeRow{GamutFileWrite, 502, "_write_gamut: output file error.",
                  "the gamut file could not be written"},
    ResultCodeRow{InverseError2, 3002, "_stage3_handler: b2a constructor ERROCODE 2.",
                  "the inverse table failed with error 2"},
    ResultCodeRow{InverseError3, 3003, "_stage3_handler: b2a constructor ERROCODE 3.",
                  "the inverse table failed with error 3"},
    ResultCodeRow{InverseError4, 3004, "_stage3_handler: b2a constructor ERROCODE 4.",
                  "the inverse table failed with error 4"},
    ResultCodeRow{InverseErrorOther, 3000, "_stage3_handler: b2a constructor UNDEFINED ERRORCODE.",
                  "the inverse table failed with another error n"},
};

// The table is indexed by the enumeration: a row out of place is a build error.
constexpr bool inEnumerationOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].result) != i) {
            return false;
        }
    }
    return kTable.back().result == InverseErrorOther;
}
static_assert(inEnumerationOrder());

}  // namespace

std::span<const ResultCodeRow> resultCodeTable() {
    return kTable;
}

const ResultCodeRow& resultCodeRow(JobResult result) {
    return kTable[static_cast<std::size_t>(result)];
}

int32_t JobOutcome::code() const {
    const int32_t code = resultCodeRow(result).code;
    return result == JobResult::InverseErrorOther ? code + inverseError : code;
}

const char* JobOutcome::text() const {
    return resultCodeRow(result).text;
}

}  // namespace gamutforge

// gamutforge's result codes: the one table of code, result line and meaning.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gamutforge {

// Every way a job can end. The stages return these; only the program turns
// them into an exit status, through the table below.
enum class JobResult : uint8_t {
    Done,
    WrongArguments,
    UnknownStage,
    FileError,
    NoStage,
    NoInputPath,
    NoInputName,
    NoOutputPath,
    NoOutputName,
    NoTmpPath,
    NoIccPath,
    InputWrongColourSpace,
    InputFileError,
    PrinterModelError,
    SeparationError,
    SaveSeparationFile,
    SaveStage1Profile,
    Stage1WrongColourSpace,
    Stage1FileError,
    Stage1ParamsUnset,
    LabGridError,
    Stage2SeparationError,
    GamutError,
    SaveStage2Profile,
    Stage2WrongColourSpace,
    Stage2FileError,
    Stage2ParamsUnset,
    LoadB2aInputTable,
    WhitePointMissing,
    MakeA2B1Table,
    MakeScaledA2BTables,
    MakeScaledA2BTablesInMemory,
    SaveFinalProfile,
    GamutFileMemory,
    GamutFileWrite,
    InverseError2,
    InverseError3,
    InverseError4,
    InverseErrorOther,
};

// One row of the table: what a caller sees of a result, and why it happens.
struct ResultCodeRow {
    JobResult result;
    int32_t code;  // the exit status before the system takes it modulo 256
    const char* text;
    const char* meaning;
};

// Every row, in the order README.md and the manual page list them.
std::span<const ResultCodeRow> resultCodeTable();
const ResultCodeRow& resultCodeRow(JobResult result);

// A job's result: a row of the table, and for InverseErrorOther the inverse
// table's own error n, which makes the code 3000 + n. `cause`, when there is
// one, is printed as a second line after the row's fixed text, which callers
// match: the file that could not be read or written and why.
struct JobOutcome {
    JobResult result = JobResult::Done;
    int32_t inverseError = 0;
    std::string cause = {};

    int32_t code() const;
    const char* text() const;
    bool done() const { return result == JobResult::Done; }
};

}  // namespace gamutforge

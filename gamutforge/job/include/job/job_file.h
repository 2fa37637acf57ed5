// The job file: its KEY=value lines read into a record of their own.
#pragma once

#include <cstdint>
#include <string>

#include "job/result_codes.h"

namespace gamutforge {

// What a job file says. The texts hold "-" until the file gives them; folder
// values carry their own trailing separator.
struct JobFile {
    int32_t stage = 0;
    bool updateSeparation = false;  // "UPDATECMYK=1"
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
};

// Fills `job` from the file at `path`: Done, FileError when it cannot be read
// or is 0 or 1 byte long, NoStage when "STAGE=" is missing or not positive,
// or the first required key missing (NoInputPath ... NoIccPath). The job
// file may be a pipe; it is read only up to kJobFileLimit, and why it could
// not be read goes to `cause`.
JobResult readJobFile(const std::string& path, JobFile& job, std::string* cause = nullptr);
// The same for a job file's bytes; the text ends at its first NUL byte.
JobResult readJobText(const std::string& bytes, JobFile& job);

// The files of a job: a folder, a name and a fixed suffix.
std::string stage1ProfilePath(const JobFile& job);
std::string separationFilePath(const JobFile& job);
std::string stage2ProfilePath(const JobFile& job);
std::string gamutFilePath(const JobFile& job);
std::string finalProfilePath(const JobFile& job);

}  // namespace gamutforge

// The job file: its KEY=value lines read into a record of their own.
#include "job/job_file.h"

#include "base/input_file.h"
#include "base/key_value.h"
#include "base/line_store.h"

namespace gamutforge {

namespace {

struct PathKey {
    const char* key;
    std::string JobFile::*field;
    JobResult missing;  // Done for an optional key
};

// Looked up in this order, so the first missing required key is reported.
const PathKey kPathKeys[] = {
    {"INPUT_PATH=", &JobFile::inputPath, JobResult::NoInputPath},
    {"INPUT_NAME=", &JobFile::inputName, JobResult::NoInputName},
    {"INPUTMC_PATH=", &JobFile::inputMcPath, JobResult::Done},
    {"INPUTMC_NAME=", &JobFile::inputMcName, JobResult::Done},
    {"INPUT_LINKPATH=", &JobFile::inputLinkPath, JobResult::Done},
    {"INPUT_LINKNAME=", &JobFile::inputLinkName, JobResult::Done},
    {"OUTPUT_PATH=", &JobFile::outputPath, JobResult::NoOutputPath},
    {"OUTPUT_NAME=", &JobFile::outputName, JobResult::NoOutputName},
    {"OUTPUTMC_PATH=", &JobFile::outputMcPath, JobResult::Done},
    {"OUTPUTMC_NAME=", &JobFile::outputMcName, JobResult::Done},
    {"TMP_PATH=", &JobFile::tmpPath, JobResult::NoTmpPath},
    {"ICC_PATH=", &JobFile::iccPath, JobResult::NoIccPath},
    {"PROFILE_PARAM=", &JobFile::profileParamPath, JobResult::Done},
    {"CMYK_PARAM=", &JobFile::cmykParamPath, JobResult::Done},
};

}  // namespace

JobResult readJobFile(const std::string& path, JobFile& job, std::string* cause) {
    const files::ReadResult read =
        files::readRegularFile(path, kJobFileLimit, files::Accept::RegularOrPipe);
    if (!read) {
        if (cause != nullptr) {
            *cause = read.message;
        }
        return JobResult::FileError;
    }
    if (read.bytes.size() <= 1 && cause != nullptr) {
        *cause = path + " holds " + std::to_string(read.bytes.size()) + " bytes, no job";
    }
    return readJobText(read.bytes, job);
}

JobResult readJobText(const std::string& bytes, JobFile& job) {
    if (bytes.size() <= 1) {
        return JobResult::FileError;
    }
    const LineStore lines(bytes.data(), bytes.size(), SplitMode::Lines);

    int32_t value = 0;
    job.stage = findKeyValue(lines, "STAGE=", value) ? value : 0;
    if (job.stage <= 0) {
        return JobResult::NoStage;
    }
    for (const PathKey& k : kPathKeys) {
        const int32_t index = lines.findKeyPrefix(k.key);
        if (index < 0) {
            if (k.missing != JobResult::Done) {
                return k.missing;
            }
            continue;
        }
        job.*k.field = lines.item(index) + std::char_traits<char>::length(k.key);
    }
    job.updateSeparation = findKeyValue(lines, "UPDATECMYK=", value) && value == 1;
    return JobResult::Done;
}

std::string stage1ProfilePath(const JobFile& job) {
    return job.tmpPath + job.outputName + ".001.icm";
}

std::string separationFilePath(const JobFile& job) {
    return job.tmpPath + job.outputName + ".3x4.icm";
}

std::string stage2ProfilePath(const JobFile& job) {
    return job.tmpPath + job.outputName + ".002.icm";
}

std::string gamutFilePath(const JobFile& job) {
    return job.tmpPath + job.outputName + ".002.gmt";
}

std::string finalProfilePath(const JobFile& job) {
    return job.outputPath + job.outputName;
}

}  // namespace gamutforge

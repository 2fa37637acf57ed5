#include "job/profile_job.h"

#include <cstdio>

#include "job/file_bytes.h"
#include "job/key_value.h"
#include "job/line_store.h"
#include "job/read_int_value.h"
#include "measurement/measurement_set.h"

namespace {

struct PathKey {
    const char* key;
    std::string ProfileJob::*field;
    int32_t missingCode;  // 0 for an optional key
};

// Looked up in this order, so the first missing required key is reported.
const PathKey kPathKeys[] = {
    {"INPUT_PATH=", &ProfileJob::inputPath, 102},
    {"INPUT_NAME=", &ProfileJob::inputName, 103},
    {"INPUTMC_PATH=", &ProfileJob::inputMcPath, 0},
    {"INPUTMC_NAME=", &ProfileJob::inputMcName, 0},
    {"INPUT_LINKPATH=", &ProfileJob::inputLinkPath, 0},
    {"INPUT_LINKNAME=", &ProfileJob::inputLinkName, 0},
    {"OUTPUT_PATH=", &ProfileJob::outputPath, 104},
    {"OUTPUT_NAME=", &ProfileJob::outputName, 105},
    {"OUTPUTMC_PATH=", &ProfileJob::outputMcPath, 0},
    {"OUTPUTMC_NAME=", &ProfileJob::outputMcName, 0},
    {"TMP_PATH=", &ProfileJob::tmpPath, 106},
    {"ICC_PATH=", &ProfileJob::iccPath, 107},
    {"PROFILE_PARAM=", &ProfileJob::profileParamPath, 0},
    {"CMYK_PARAM=", &ProfileJob::cmykParamPath, 0},
};

}  // namespace

ProfileJob::ProfileJob(const std::string& jobFilePath) {
    run(jobFilePath);
}

ProfileJob::~ProfileJob() = default;

void ProfileJob::run(const std::string& jobFilePath) {
    const int32_t code = readJobFile(jobFilePath);
    if (code != 0) {
        fail(code, code == 100 ? "file error." : "error in configuration file.");
    } else {
        switch (stage) {
            case 1:
                if (runStage1() && isRgb) {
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
                fail(-1, "Unknown Error.");
                break;
        }
    }
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool ProfileJob::fail(int32_t code, const char* text) {
    resultCode = code;
    message = text;
    return false;
}

int32_t ProfileJob::readJobFile(const std::string& path) {
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        return 100;
    }
    return readJobText(bytes);
}

int32_t ProfileJob::readJobText(const std::string& bytes) {
    if (bytes.size() <= 1) {
        return 100;
    }
    const LineStore lines(bytes.data(), bytes.size(), SplitMode::Lines);

    int32_t value = 0;
    stage = findKeyValue(lines, "STAGE=", value) ? value : 0;
    if (stage <= 0) {
        return 101;
    }
    for (const PathKey& k : kPathKeys) {
        const int32_t index = lines.findKeyPrefix(k.key);
        if (index < 0) {
            if (k.missingCode != 0) {
                return k.missingCode;
            }
            continue;
        }
        this->*k.field = lines.item(index) + std::char_traits<char>::length(k.key);
    }
    updateSeparation = findKeyValue(lines, "UPDATECMYK=", value) && value == 1;
    return 0;
}

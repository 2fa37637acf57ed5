// One run of the program: the job file, read into its own record, and the stage it names.
#include "job/profile_job.h"

#include <cstdio>

#include "stage_runner.h"

namespace gamutforge {

ProfileJob::ProfileJob(const std::string& jobFilePath) {
    outcome_.result = readJobFile(jobFilePath, file_, &outcome_.cause);
    if (outcome_.done()) {
        outcome_ = StageRunner(file_).run();
    }
    std::fputs(outcome_.text(), stdout);
    std::fputc('\n', stdout);
    if (!outcome_.cause.empty()) {
        std::fputs(outcome_.cause.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

}  // namespace gamutforge

// The gamutforge program: one job file in, one result line and the exit status out.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "inkharbor_version.h"
#include "job/fix_job_path.h"
#include "job/profile_job.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        const gamutforge::JobOutcome usage{gamutforge::JobResult::WrongArguments};
        std::puts(usage.text());
        return usage.code();
    }
    // An administrator's check of what is installed; a job file of that name
    // would have to be passed as "./--version".
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("gamutforge %s\n", INKHARBOR_VERSION);
        return 0;
    }
    // Memory that cannot be had ends the run with the generic failure status;
    // every file it was writing is left as it was, never half-written.
    try {
        const gamutforge::ProfileJob job(gamutforge::fixJobPath(argv[1]));
        return job.resultCode();
    } catch (const std::bad_alloc&) {
        std::fputs("gamutforge: not enough memory\n", stderr);
        return -1;
    }
}

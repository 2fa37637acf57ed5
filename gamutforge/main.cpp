#include <cstdio>
#include <cstring>
#include <string>

#include "inkharbor_version.h"
#include "job/fix_job_path.h"
#include "job/profile_job.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::puts("wrong number of arguments.");
        return -1;
    }
    // An administrator's check of what is installed; a job file of that name
    // would have to be passed as "./--version".
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("gamutforge %s\n", INKHARBOR_VERSION);
        return 0;
    }
    const ProfileJob job(fixJobPath(argv[1]));
    return job.resultCode;
}

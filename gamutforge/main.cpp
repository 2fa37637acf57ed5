#include <cstdio>
#include <string>

#include "job/fix_job_path.h"
#include "job/profile_job.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::puts("wrong number of arguments.");
        return -1;
    }
    const ProfileJob job(fixJobPath(argv[1]));
    return job.resultCode;
}

// A job file's bytes, read by a job that runs nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "job/profile_job.h"
// The job holds its measurements by unique_ptr; clang needs the whole type
// wherever the job is constructed.
#include "measurement/measurement_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ProfileJob job;
    const int32_t code = job.readJobText(std::string(reinterpret_cast<const char*>(data), size));
    if (code != 0 && (code < 100 || code > 107)) {
        __builtin_trap();
    }
    return 0;
}

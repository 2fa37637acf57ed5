// A job file's bytes, read into the job file record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "job/job_file.h"

using namespace gamutforge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    JobFile job;
    const JobResult result =
        readJobText(std::string(reinterpret_cast<const char*>(data), size), job);
    const int32_t code = JobOutcome{result}.code();
    if (code != 0 && (code < 100 || code > 107)) {
        __builtin_trap();
    }
    return 0;
}

// fixJobPath: the job-file argument with every ';' standing for a space.
#include "job/fix_job_path.h"

namespace gamutforge {

std::string fixJobPath(const char* path) {
    std::string fixed(path == nullptr ? "" : path);
    for (char& c : fixed) {
        if (c == ';') {
            c = ' ';
        }
    }
    return fixed;
}

}  // namespace gamutforge

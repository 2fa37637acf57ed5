#include "job/fix_job_path.h"

std::string fixJobPath(const char* path) {
    std::string fixed(path == nullptr ? "" : path);
    for (char& c : fixed) {
        if (c == ';') {
            c = ' ';
        }
    }
    return fixed;
}

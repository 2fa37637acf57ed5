// fixJobPath: the job-file argument with every ';' standing for a space.
#pragma once

#include <string>

namespace gamutforge {

// The calling application passes a path with spaces as one argument by
// writing every space as ';'; this turns them back.
std::string fixJobPath(const char* path);

}  // namespace gamutforge

#pragma once

#include <string>
#include <vector>

namespace gamutforge {

struct ProgramResult {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string standardOutput;
};

// Runs `program` with `arguments` in `workingDirectory` and collects its
// standard output and exit status.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory = ".");

}  // namespace gamutforge

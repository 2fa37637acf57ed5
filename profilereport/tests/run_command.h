#pragma once

#include <string>
#include <vector>

struct CommandResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

// Runs `program` with `arguments`; standard output and error go through files
// in `scratchFolder` (so neither can fill a pipe and stall the other).
// `environment` entries ("NAME=value") are added to the inherited ones.
CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& scratchFolder,
                         const std::vector<std::string>& environment = {});

#pragma once

#include <filesystem>
#include <string>

#include "run_program.h"

namespace gamutforge {

// A temporary folder per test, with a job file writer and a runner for the
// real program.
class StageTest {
  public:
    explicit StageTest(const std::string& name);
    ~StageTest();

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // A job with the required keys; the input is `inputFolder` + `inputName`,
    // every output goes to the test folder; `extra` lines are appended.
    std::string writeJob(int stage, const std::string& inputFolder, const std::string& inputName,
                         const std::string& extra = "") const;
    void writeFile(const std::string& name, const std::string& bytes) const;
    ProgramResult run(const std::string& jobPath) const;

  private:
    std::filesystem::path dir_;
};

}  // namespace gamutforge

#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starting the programs under test as real processes.

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not end by itself
    bool timedOut = false;
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
};

// Runs program with args in folder (empty: the current one), with the test's
// environment minus the variables that change what the programs print, plus
// extraEnvironment ("NAME=value"). A program still running after limit is killed.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder,
                         const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds limit);

// A program left running while the test works, ended when this goes away.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // The first line the program printed, or empty when none came in time.
    std::string firstLine(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

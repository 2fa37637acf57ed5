// Starting the programs under test as real processes and collecting what they print.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starting the programs under test as real processes.

// Children started here end with the test process: a test that CTest ends
// for running past its TIMEOUT leaves nothing running behind.

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not end by itself
    std::string out;
    std::string err;
};

// Runs program with args in folder (empty: the current one), with the test's
// environment minus the variables that change what the programs print, plus
// extraEnvironment ("NAME=value"), and waits for it to end.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder,
                         const std::vector<std::string>& extraEnvironment);

// A program left running while the test works, ended when this goes away.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // The first line the program printed, or empty when it ended without one.
    std::string firstLine();

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

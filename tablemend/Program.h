// The program from its command line to its exit status, with the seams a test build uses.
#pragma once

#include <functional>

#include "Form1.h"

namespace tablemend {

// What a build of the program may add to its window. The installed program
// adds nothing; the test build fixes the clock and drives the window.
struct ProgramHooks {
    Form1::Clock clock;                      // the current local time when empty
    std::function<void(Form1&)> windowMade;  // called before Form_Load
};

// Runs tablemend as started with `argc`/`argv` and returns its exit status.
int runProgram(int argc, char** argv, const ProgramHooks& hooks);

}  // namespace tablemend

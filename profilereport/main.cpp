// profilereport's entry point.
#include <iostream>
#include <string>
#include <vector>

#include "report_program.h"
#include "svg_canvas.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = profilereport::runProfileReport(arguments, std::cout, std::cerr);
    profilereport::releaseDrawingCaches();
    return status;
}

// profilereport's command line: the options, their values and the usage text.
#pragma once

#include <string>
#include <vector>

namespace profilereport {

struct CommandLine {
    std::string profilePath;
    std::string measurementsPath;  // empty: no accuracy section
    std::string referencePath;     // empty: no reference outlines
    std::string outputPath;
    std::string jsonPath;    // empty: no summary file
    std::string tolerances;  // empty: the default set
};

// Reads the arguments after the program name. False with `error` set when
// they do not form a report request.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

// The usage text, ending in a line feed.
std::string usageText();

}  // namespace profilereport

// profilereport's command line: the options, their values and the usage text.
#include "command_line.h"

#include "tolerance_sets.h"

namespace profilereport {

namespace {

// "--name VALUE" or "--name=VALUE"; true when `arguments[i]` is that option,
// with `i` moved past its value.
bool takeOption(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                std::string& value, std::string& error) {
    const std::string& word = arguments[i];
    if (word.compare(0, name.size(), name) != 0) {
        return false;
    }
    if (word.size() == name.size()) {
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return true;
        }
        value = arguments[++i];
    } else if (word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
    } else {
        return false;
    }
    if (value.empty()) {
        error = name + " needs a value";
    }
    return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error) {
    commandLine = CommandLine{};
    error.clear();
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& word = arguments[i];
        std::string value;
        std::string* slot = nullptr;
        std::string optionName;
        for (const auto& [name, target] :
             {std::pair<const char*, std::string*>{"--measurements", &commandLine.measurementsPath},
              {"--reference", &commandLine.referencePath},
              {"--tolerances", &commandLine.tolerances},
              {"--json", &commandLine.jsonPath},
              {"-o", &commandLine.outputPath}}) {
            if (takeOption(arguments, i, name, value, error)) {
                slot = target;
                optionName = name;
                break;
            }
        }
        if (!error.empty()) {
            break;
        }
        if (slot != nullptr) {
            if (!slot->empty()) {
                error = optionName + " given twice";
            }
            *slot = value;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option " + word;
        } else if (!commandLine.profilePath.empty()) {
            error = "more than one profile given: " + word;
        } else {
            commandLine.profilePath = word;
        }
    }
    if (error.empty() && commandLine.profilePath.empty()) {
        error = "no profile given";
    }
    if (error.empty() && commandLine.outputPath.empty()) {
        error = "no report file given (-o REPORT.html)";
    }
    if (error.empty() && !commandLine.tolerances.empty() &&
        findToleranceSet(commandLine.tolerances) == nullptr) {
        error = "unknown tolerance set " + commandLine.tolerances +
                " (known: " + toleranceSetNames() + ")";
    }
    if (error.empty() && commandLine.jsonPath == commandLine.outputPath) {
        error = "the summary (--json) and the report (-o) name the same file";
    }
    return error.empty();
}

std::string usageText() {
    return "usage: profilereport PROFILE [--measurements CHART] [--reference PROFILE]\n"
           "                     [--tolerances NAME] [--json SUMMARY.json] -o REPORT.html\n"
           "       profilereport --help | --version\n"
           "\n"
           "Writes one self-contained HTML page that shows what an ICC output profile is worth:\n"
           "  PROFILE               the printer profile to judge (needs A2B1 and B2A1 tables)\n"
           "  --measurements CHART  a CGATS measurement file (.ti3 and the like) of the same\n"
           "                        printer: how closely the profile reproduces it\n"
           "  --reference PROFILE   a second output profile (a press standard) whose gamut\n"
           "                        is drawn over the profile's; how much of each lies\n"
           "                        inside the other\n"
           "  --tolerances NAME     the tolerance set the verdict is judged by: " +
           toleranceSetNames() +
           "\n"
           "                        (default " +
           toleranceSets().front().name +
           ")\n"
           "  --json SUMMARY.json   also write every figure of the page as JSON\n"
           "  -o REPORT.html        the page to write; replaced only once it is complete\n"
           "Exit status: 0 report written, 1 input refused or report not written, 2 usage.\n";
}

}  // namespace profilereport

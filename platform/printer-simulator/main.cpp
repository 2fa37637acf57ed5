// A stand-in printer for tests and demonstrations: speaks the printer protocol
// on a loopback address and answers from fixture files.

#include <cstdio>
#include <string>

#include "printer_server.h"
#include "simulator_options.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = simulator::parseSimulatorOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), simulator::simulatorUsage());
        return 2;
    }
    return simulator::runPrinterServer(*options);
}

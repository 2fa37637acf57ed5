// A stand-in printer for tests and demonstrations: speaks the printer protocol
// on a loopback address and answers from fixture files.

#include <cstdio>
#include <cstring>
#include <string>

#include "inkharbor_version.h"
#include "printer_server.h"
#include "simulator_options.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("inkharbor-printer-simulator %s\n", INKHARBOR_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(simulator::simulatorUsage(), stdout);
        return 0;
    }
    std::string error;
    const auto options = simulator::parseSimulatorOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), simulator::simulatorUsage());
        return 2;
    }
    return simulator::runPrinterServer(*options);
}

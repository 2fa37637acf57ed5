// SimulatorOptions: the simulator's command line.
#include "simulator_options.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

namespace simulator {

namespace {

constexpr int kMaxLifetimeMs = 600000;
constexpr int kMaxConnections = 10000;

bool parseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

bool isLoopback(const std::string& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

}  // namespace

const char* simulatorUsage() {
    return "inkharbor-printer-simulator [--bind 127.x.y.z] [--port N] [--fixtures DIR]\n"
           "    [--profile FILE] [--request-log FILE] [--lifetime-ms N] [--max-connections N]\n"
           "    [--sleep] [--fail OPERATION] [--outcome TEXT] [--no-profile-contents]\n"
           "    [--base64-lines] [--malformed-xml] [--answer-body FILE] [--raw-answer FILE]\n"
           "    [--huge-answer] [--reset-after BYTES] [--stall]\n"
           "    [--piece-bytes N] [--piece-delay-ms N]\n";
}

std::optional<SimulatorOptions> parseSimulatorOptions(int argc, char** argv, std::string& error) {
    SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        auto takesText = [&](std::string& target) {
            if (value == nullptr) {
                return false;
            }
            target = value;
            ++i;
            return true;
        };
        auto takesNumber = [&](long low, long high) {
            if (value == nullptr || !parseNumber(value, low, high, number)) {
                return false;
            }
            ++i;
            return true;
        };
        bool ok = true;
        if (word == "--bind") {
            ok = takesText(options.bindAddress) && isLoopback(options.bindAddress);
        } else if (word == "--port") {
            ok = takesNumber(0, 65535);
            options.port = static_cast<unsigned>(number);
        } else if (word == "--fixtures") {
            ok = takesText(options.fixtures);
        } else if (word == "--profile") {
            ok = takesText(options.profile);
        } else if (word == "--request-log") {
            ok = takesText(options.requestLog);
        } else if (word == "--lifetime-ms") {
            ok = takesNumber(1, kMaxLifetimeMs);
            options.lifetimeMs = static_cast<int>(number);
        } else if (word == "--max-connections") {
            ok = takesNumber(1, kMaxConnections);
            options.maxConnections = static_cast<int>(number);
        } else if (word == "--sleep") {
            options.sleeping = true;
        } else if (word == "--fail") {
            ok = takesText(options.failOperation);
        } else if (word == "--outcome") {
            ok = takesText(options.outcome);
        } else if (word == "--no-profile-contents") {
            options.noProfileContents = true;
        } else if (word == "--base64-lines") {
            options.base64Lines = true;
        } else if (word == "--malformed-xml") {
            options.malformedXml = true;
        } else if (word == "--answer-body") {
            ok = takesText(options.answerBody);
        } else if (word == "--raw-answer") {
            ok = takesText(options.rawAnswer);
        } else if (word == "--huge-answer") {
            options.hugeAnswer = true;
        } else if (word == "--reset-after") {
            ok = takesNumber(0, 1L << 30);
            options.resetAfterBytes = number;
        } else if (word == "--stall") {
            options.stall = true;
        } else if (word == "--piece-bytes") {
            ok = takesNumber(1, 1 << 20);
            options.pieceBytes = static_cast<int>(number);
        } else if (word == "--piece-delay-ms") {
            ok = takesNumber(0, 10000);
            options.pieceDelayMs = static_cast<int>(number);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "unusable option: " + word;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace simulator

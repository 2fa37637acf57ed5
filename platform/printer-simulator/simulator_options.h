// SimulatorOptions: the simulator's command line.
#pragma once

#include <optional>
#include <string>

namespace simulator {

// How the simulated printer behaves for one run of the simulator.
struct SimulatorOptions {
    std::string bindAddress = "127.0.0.1";  // always inside 127.0.0.0/8
    unsigned port = 0;                      // 0: any free port, printed at start
    std::string fixtures;                   // folder of answer files
    std::string profile;                    // ICC profile sent by GET-PROFILE
    std::string requestLog;                 // appends one line per request when set
    int lifetimeMs = 30000;
    int maxConnections = 64;

    bool sleeping = false;           // GET-PRINTER-STATUS says the printer sleeps
    std::string failOperation;       // this operation answers with an error
    std::string outcome = "OK";      // outcome attribute of the profile answer
    bool noProfileContents = false;  // profile answer without "ProfileContents"
    bool base64Lines = false;        // profile Base64 broken into 76-character lines
    bool malformedXml = false;       // profile answer that is not well-formed XML
    std::string answerBody;          // every answer's body is this file (framed properly)
    std::string rawAnswer;           // every answer is this file's bytes, as they stand
    bool hugeAnswer = false;         // announces and streams 100 MB
    long resetAfterBytes = -1;       // resets the connection after that many answer bytes
    bool stall = false;              // sends half the answer, then nothing
    int pieceBytes = 0;              // 0: the whole answer at once
    int pieceDelayMs = 0;
};

// Parses the command line; nothing (and a message in error) when it is unusable.
std::optional<SimulatorOptions> parseSimulatorOptions(int argc, char** argv, std::string& error);

const char* simulatorUsage();

}  // namespace simulator

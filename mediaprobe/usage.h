// The usage text, on invalid parameters and for --help.
#pragma once

namespace mediaprobe {

// The usage text, one line per message on Qt's debug output.
void printUsage();
// The same text on standard output, for a user who asked for it.
void printHelp();

}  // namespace mediaprobe

#pragma once

namespace mediaprobe {

// The usage text, one line per message on Qt's debug output.
void printUsage();

}  // namespace mediaprobe

// The actions against the printer and what each writes to the output file and the log.
#pragma once

#include "command_line.h"
#include "run_log.h"
#include "unilib/unilib.h"

namespace mediaprobe {

// Performs the command line's action through the library context; returns the
// exit code (0 success, 1 failure).
int runPrinterAction(const CommandLine& line, UnilibHandle context, RunLog& log);

}  // namespace mediaprobe
